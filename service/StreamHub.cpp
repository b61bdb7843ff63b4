#include "StreamHub.h"

#include <vector>

namespace {

std::string PathEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

CStreamHub::CStreamHub(const StreamFormat& format) : m_format(format) {}

CStreamHub::~CStreamHub() { Shutdown(); }

void CStreamHub::OnGuestLinked(const std::string& videoId, const std::string& tavrelId, const std::string& nickname) {
    std::shared_ptr<CGuestCamera> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutdown) return;
        auto& slot = m_cameras[{videoId, tavrelId}];
        old = slot;
        slot = std::make_shared<CGuestCamera>(nickname, m_format);
    }
    if (old) old->Stop(StreamEnd::Normal);
}

void CStreamHub::OnGuestUnlinked(const std::string& videoId, const std::string& tavrelId, StreamEnd how) {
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

void CStreamHub::Shutdown() {
    std::vector<std::shared_ptr<CGuestCamera>> cameras;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shutdown = true;
        for (auto& c : m_cameras) cameras.push_back(c.second);
        m_cameras.clear();
    }
    for (auto& c : cameras) c->Stop(StreamEnd::Broken);
}

std::string CStreamHub::StreamPath(const std::string& videoId, const std::string& tavrelId) {
    return "/stream/" + PathEncode(videoId) + "/" + PathEncode(tavrelId) + ".mjpg";
}
