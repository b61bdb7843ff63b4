// One linked guest's camera: a thread that paints the test pattern and
// encodes it as JPEG while anyone watches, and hands the latest picture to
// the stream connections. Shared by the hub and every connection.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ServiceState.h"

struct StreamFormat {
    int width = 640;
    int height = 360;
    int fps = 12;
    float quality = 0.8f;
};

// How the connections that are open when a drop is asked for end.
enum class DropMode {
    Break,  // cut off in the middle of a picture
    Stall,  // stay open and send nothing more
    End,    // the closing boundary, as if the camera had stopped
};

class CGuestCamera {
public:
    CGuestCamera(const std::string& nickname, const StreamFormat& format);
    ~CGuestCamera();  // stops and joins the painting thread
    CGuestCamera(const CGuestCamera&) = delete;
    CGuestCamera& operator=(const CGuestCamera&) = delete;

    // No more pictures; waiting connections end as `how` says.
    void Stop(StreamEnd how);
    void Drop(DropMode mode);

    struct Next {
        enum Kind { Frame, Ended, Dropped, Timeout } kind = Timeout;
        std::shared_ptr<const std::string> jpeg;
        uint64_t number = 0;
        StreamEnd end = StreamEnd::Normal;
        DropMode drop = DropMode::Break;
    };
    // Waits up to `timeoutMs` for a picture newer than `after`, for the end,
    // or for a drop asked for after the connection's `dropGeneration`.
    Next Wait(uint64_t after, uint64_t dropGeneration, int timeoutMs);
    // True when stopped, or when `timeoutMs` passed first.
    bool WaitStopped(int timeoutMs);

    uint64_t DropGeneration();
    void AddWatcher();
    void RemoveWatcher();

    int FramesEncoded();
    bool Failed();

private:
    void Run();

    std::string m_nickname;
    StreamFormat m_format;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    bool m_failed = false;
    StreamEnd m_end = StreamEnd::Normal;
    int m_watchers = 0;
    uint64_t m_dropGeneration = 0;
    DropMode m_dropMode = DropMode::Break;
    std::shared_ptr<const std::string> m_latest;
    uint64_t m_latestNumber = 0;
    int m_framesEncoded = 0;
    std::thread m_thread;
};
