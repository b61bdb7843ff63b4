/*
 * Keeps one camera for each linked guest, keyed by video and viewer id, and has the pushers start
 * and stop along with it. Linking adds a camera and unlinking removes it, while viewers of a
 * stream fetch it through Find. The mutex guards the camera map and the shutdown flag; cameras are
 * stopped and pushers called after it is released, so a slow stop does not hold up lookups.
 */
#include "StreamHub.h"

#include "FormBody.h"

#include <vector>

CStreamHub::CStreamHub(const StreamFormat& format, const MediaServers& media) : m_format(format), m_pushers(media) {}

CStreamHub::~CStreamHub() { Shutdown(); }

void CStreamHub::OnGuestLinked(const std::string& videoId, const std::string& tavrelId, const std::string& nickname) {
    std::shared_ptr<CGuestCamera> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutdown) return;
        auto& slot = m_cameras[{videoId, tavrelId}];
        // A second link under the same key replaces the camera; the old one is kept here so it can
        // be stopped outside the lock.
        old = slot;
        slot = std::make_shared<CGuestCamera>(nickname, m_format);
    }
    if (old) old->Stop(StreamEnd::Normal);
    m_pushers.Start(videoId, tavrelId, nickname);
}

void CStreamHub::OnGuestUnlinked(const std::string& videoId, const std::string& tavrelId, StreamEnd how) {
    // Comes before the lookup, so the pusher is told to stop even when no camera is found.
    m_pushers.Stop(videoId, tavrelId);
    std::shared_ptr<CGuestCamera> camera;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_cameras.find({videoId, tavrelId});
        if (it == m_cameras.end()) return;
        camera = it->second;
        m_cameras.erase(it);
    }
    camera->Stop(how);
}

// The shared pointer keeps the camera alive for the caller even if the guest is unlinked
// meanwhile.
std::shared_ptr<CGuestCamera> CStreamHub::Find(const std::string& videoId, const std::string& tavrelId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cameras.find({videoId, tavrelId});
    return it == m_cameras.end() ? nullptr : it->second;
}

bool CStreamHub::Drop(const std::string& videoId, const std::string& tavrelId, DropMode mode) {
    std::shared_ptr<CGuestCamera> camera = Find(videoId, tavrelId);
    if (!camera) return false;
    camera->Drop(mode);
    return true;
}

bool CStreamHub::Lose(const std::string& videoId, const std::string& tavrelId, const std::string& mode, int backMs,
                      std::string& error) {
    if (!Find(videoId, tavrelId)) {
        error = "no guest stream on air to drop";
        return false;
    }
    return m_pushers.Lose(videoId, tavrelId, mode, backMs, error);
}

std::string CStreamHub::PlayUrl(const std::string& videoId, const std::string& tavrelId, int port) {
    if (m_pushers.Servers().Pushed()) return m_pushers.PlayUrl(videoId, tavrelId);
    return "http://127.0.0.1:" + std::to_string(port) + StreamPath(videoId, tavrelId);
}

bool CStreamHub::Playable(const std::string& videoId, const std::string& tavrelId) {
    return !m_pushers.Servers().Pushed() || m_pushers.Playable(videoId, tavrelId);
}

void CStreamHub::Shutdown() {
    std::vector<std::shared_ptr<CGuestCamera>> cameras;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the same lock that empties the map, so a later link cannot add a camera. A
        // repeated call, as from the destructor, finds no cameras left to stop.
        m_shutdown = true;
        for (auto& c : m_cameras) cameras.push_back(c.second);
        m_cameras.clear();
    }
    for (auto& c : cameras) c->Stop(StreamEnd::Broken);
    m_pushers.StopAll();
}

std::string CStreamHub::StreamPath(const std::string& videoId, const std::string& tavrelId) {
    return "/stream/" + PercentEncode(videoId) + "/" + PercentEncode(tavrelId) + ".mjpg";
}
