// A player callback that writes down every call in order, with the colours of
// each picture's four quadrants, and notices calls that overlap or come after
// the test declared the player closed.
#pragma once

#include <IRVPlayer.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace player_testing {

struct Seen {
    enum Kind { kSize, kFrame, kEvent };
    Kind kind;
    int a = 0;                  // size: width; frame: bytes; event: type
    int b = 0;                  // size: height
    bool fitsSize = false;      // frame: bytes == width x height x 4 of the last size
    uint32_t quadrant[4] = {};  // frame: 0xRRGGBB at the centre of each quadrant
    int alpha = 0;              // frame: alpha of the first pixel
};

inline bool IsEvent(const Seen& seen, int type) { return seen.kind == Seen::kEvent && seen.a == type; }

class CRecordingCallback : public IRVPlayerCallback {
public:
    // Runs inside the callback after the call was written down.
    std::function<void(const Seen&)> hook;

    bool IsExternalRender() override { return false; }
    bool IsFrameCopyAllowed() override { return true; }
    void OnAudioFormat(int, int, int, int) override {}
    void OnBuffering() override {}

    void OnVideoSize(const int* widthHeight) override {
        Seen seen{Seen::kSize, widthHeight[0], widthHeight[1]};
        Record(seen, [&] {
            m_width = widthHeight[0];
            m_height = widthHeight[1];
        });
    }

    void OnVideoFrame(const unsigned char* data, int bytes) override {
        Seen seen{Seen::kFrame, bytes};
        Record(seen, [&] {
            seen.fitsSize = m_width > 0 && bytes == m_width * m_height * 4;
            if (!seen.fitsSize) return;
            const int xs[2] = {m_width / 4, m_width * 3 / 4};
            const int ys[2] = {m_height / 4, m_height * 3 / 4};
            for (int q = 0; q < 4; ++q) {
                const unsigned char* pixel = data + (static_cast<size_t>(ys[q / 2]) * m_width + xs[q % 2]) * 4;
                seen.quadrant[q] = (uint32_t(pixel[0]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[2];
            }
            seen.alpha = data[3];
        });
    }

    void OnPlayerEvent(int type, int, int, int) override {
        Seen seen{Seen::kEvent, type};
        Record(seen, [] {});
    }

    std::vector<Seen> Calls() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }

    // Waits until `done` holds for the calls so far; false after `timeoutMs`.
    bool WaitFor(const std::function<bool(const std::vector<Seen>&)>& done, int timeoutMs) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return done(m_calls); });
    }

    bool WaitForEvent(int type, int timeoutMs) {
        return WaitFor(
            [type](const std::vector<Seen>& calls) {
                for (const Seen& seen : calls)
                    if (IsEvent(seen, type)) return true;
                return false;
            },
            timeoutMs);
    }

    bool WaitForFrames(size_t count, int timeoutMs) {
        return WaitFor([count](const std::vector<Seen>& calls) { return Count(calls, Seen::kFrame) >= count; },
                       timeoutMs);
    }

    static size_t Count(const std::vector<Seen>& calls, Seen::Kind kind) {
        size_t count = 0;
        for (const Seen& seen : calls) count += seen.kind == kind;
        return count;
    }

    static size_t CountEvents(const std::vector<Seen>& calls, int type) {
        size_t count = 0;
        for (const Seen& seen : calls) count += IsEvent(seen, type);
        return count;
    }

    // From now on every call is a fault (the player promised that none comes).
    void MarkClosed() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
    }
    int CallsAfterClosed() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_afterClosed;
    }
    // Calls from two threads at once.
    bool Overlapped() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_overlapped;
    }
    bool InCall() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_depth > 0;
    }

private:
    template <typename Fill>
    void Record(Seen& seen, Fill fill) {
        const DWORD self = GetCurrentThreadId();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_depth > 0 && m_thread != self) m_overlapped = true;
            if (m_closed) ++m_afterClosed;
            ++m_depth;
            m_thread = self;
            fill();
            m_calls.push_back(seen);
        }
        m_changed.notify_all();
        if (hook) hook(seen);
        std::lock_guard<std::mutex> hold(m_lock);
        --m_depth;
    }

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Seen> m_calls;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    DWORD m_thread = 0;
    bool m_closed = false;
    int m_afterClosed = 0;
    bool m_overlapped = false;
};

}  // namespace player_testing
