// The cameras of the guests on air, one per linked guest, keyed by video and
// guest. Learns about links from the state model; the stream route looks the
// cameras up here. With media servers, each linked guest's phone also pushes
// his camera to them, and his stream is played from there.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "GuestCamera.h"
#include "GuestPushers.h"
#include "ServiceState.h"

class CStreamHub : public IGuestStreamSink {
public:
    explicit CStreamHub(const StreamFormat& format, const MediaServers& media = MediaServers());
    ~CStreamHub() override;

    void OnGuestLinked(const std::string& videoId, const std::string& tavrelId, const std::string& nickname) override;
    void OnGuestUnlinked(const std::string& videoId, const std::string& tavrelId, StreamEnd how) override;

    // Null when the guest is not on air (or the hub is shut down).
    std::shared_ptr<CGuestCamera> Find(const std::string& videoId, const std::string& tavrelId);
    bool Drop(const std::string& videoId, const std::string& tavrelId, DropMode mode);
    // With media servers: the guest's phone loses its stream (see CGuestPushers::Lose).
    bool Lose(const std::string& videoId, const std::string& tavrelId, const std::string& mode, int backMs,
              std::string& error);
    // Where the streamer's player plays the guest: the service's own MJPEG
    // address (`port` is the service's) or the media servers' one.
    std::string PlayUrl(const std::string& videoId, const std::string& tavrelId, int port);
    // Whether his stream can be played now: always for MJPEG, once his phone
    // publishes (HLS: once the playlist lists a segment) with media servers.
    bool Playable(const std::string& videoId, const std::string& tavrelId);
    CGuestPushers& Pushers() { return m_pushers; }
    // Ends every camera and refuses new ones; for the service's stop.
    void Shutdown();

    // "/stream/<video_id>/<tavrel_id>.mjpg", both percent-encoded.
    static std::string StreamPath(const std::string& videoId, const std::string& tavrelId);
    static const char* Boundary() { return "velaroframe"; }

private:
    StreamFormat m_format;
    CGuestPushers m_pushers;
    std::mutex m_mutex;
    bool m_shutdown = false;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<CGuestCamera>> m_cameras;
};
