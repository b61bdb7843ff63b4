// The guests' phones when the guest's camera is a real encoded stream: the
// media controller beside nginx (scripts/media-controller, a native program)
// pushes each linked guest's camera to nginx by RTMP, and nginx serves it by
// RTMP, HTTP-FLV and HLS. This side tells the controller, over loopback HTTP,
// when a guest goes on or off the air, and answers where his stream plays.
//
// Threads: Start and Stop return at once (a worker thread of its own sends
// them, in order); Lose, Playable and StopAll wait for the controller's answer
// (bounded). Every member may be called from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How the guest's stream reaches the streamer's player.
enum class GuestTransport {
    Mjpeg,    // the service's own camera, MJPEG over HTTP (no media servers needed)
    Rtmp,     // rtmp://.../live/<name> from nginx
    HttpFlv,  // http://.../flv/<name>.flv, the edge's remux of the RTMP stream
    Hls,      // http://.../hls/<name>.m3u8, written by nginx's RTMP module
};

// False for an unknown name; names are "mjpeg", "rtmp", "http-flv", "hls".
bool ParseGuestTransport(const std::string& name, GuestTransport& transport);
const char* GuestTransportName(GuestTransport transport);

struct MediaServers {
    std::string control;  // "http://127.0.0.1:P/": the media controller
    std::string rtmp;     // "rtmp://127.0.0.1:P/live": nginx's RTMP application
    std::string http;     // "http://127.0.0.1:P": nginx's HTTP side (HLS, HTTP-FLV)
    GuestTransport transport = GuestTransport::Mjpeg;
    int width = 640;  // the phones' camera
    int height = 360;
    int fps = 30;  // a keyframe every fps pictures: one a second

    bool Pushed() const { return transport != GuestTransport::Mjpeg; }
};

class CGuestPushers {
public:
    explicit CGuestPushers(const MediaServers& servers);
    ~CGuestPushers();  // StopAll()
    CGuestPushers(const CGuestPushers&) = delete;
    CGuestPushers& operator=(const CGuestPushers&) = delete;

    const MediaServers& Servers() const { return m_servers; }
    // Part of every stream name, so that services sharing the media servers
    // never meet (the service's port).
    void SetTag(const std::string& tag);

    // The stream of one guest: letters, digits, '_' and '-' only.
    std::string StreamName(const std::string& videoId, const std::string& tavrelId) const;
    // Where the guest's stream plays with the configured transport.
    std::string PlayUrl(const std::string& videoId, const std::string& tavrelId) const;

    // His phone starts or stops pushing.
    void Start(const std::string& videoId, const std::string& tavrelId, const std::string& nickname);
    void Stop(const std::string& videoId, const std::string& tavrelId);
    // His stream is lost: "break" (the phone's pusher killed), "stall" (it
    // stops sending, the connection stays) or "end" (it stops cleanly); with
    // backMs >= 0 the phone pushes again that much later. False when the
    // controller has no phone of his pushing, or cannot be reached.
    bool Lose(const std::string& videoId, const std::string& tavrelId, const std::string& mode, int backMs,
              std::string& error);
    // Whether the stream can be played now by the configured transport.
    bool Playable(const std::string& videoId, const std::string& tavrelId);
    // Every phone this service started stops; later Starts are dropped.
    void StopAll();

private:
    void Run();
    void Queue(std::function<void()> job);
    bool Post(const std::string& path, const std::string& body, std::string* answer, int timeoutMs);

    MediaServers m_servers;
    std::string m_controlHost;
    int m_controlPort = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::string m_tag;
    std::vector<std::string> m_started;  // stream names started and not yet stopped
    bool m_stopping = false;
    std::thread m_worker;
};
