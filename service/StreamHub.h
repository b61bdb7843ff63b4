// The cameras of the guests on air, one per linked guest, keyed by video and
// guest. Learns about links from the state model; the stream route looks the
// cameras up here.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "GuestCamera.h"
#include "ServiceState.h"

class CStreamHub : public IGuestStreamSink {
public:
    explicit CStreamHub(const StreamFormat& format);
    ~CStreamHub() override;

    void OnGuestLinked(const std::string& videoId, const std::string& tavrelId, const std::string& nickname) override;
    void OnGuestUnlinked(const std::string& videoId, const std::string& tavrelId, StreamEnd how) override;

    // Null when the guest is not on air (or the hub is shut down).
    std::shared_ptr<CGuestCamera> Find(const std::string& videoId, const std::string& tavrelId);
    bool Drop(const std::string& videoId, const std::string& tavrelId, DropMode mode);
    // Ends every camera and refuses new ones; for the service's stop.
    void Shutdown();

    // "/stream/<video_id>/<tavrel_id>.mjpg", both percent-encoded.
    static std::string StreamPath(const std::string& videoId, const std::string& tavrelId);
    static const char* Boundary() { return "velaroframe"; }

private:
    StreamFormat m_format;
    std::mutex m_mutex;
    bool m_shutdown = false;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<CGuestCamera>> m_cameras;
};
