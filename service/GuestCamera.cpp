/*
 * One thread paints and encodes pictures, and connections wait for them; both sides meet at
 * m_mutex and m_changed. Run publishes the newest JPEG with a rising number, and a connection
 * passes Wait the last number it saw, so a slow one skips pictures instead of queueing them.
 * Painting goes on only while the watcher count is above zero. Once m_stopped is set nothing
 * clears it, so a stopped camera can't be started again.
 */
#include "GuestCamera.h"

#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>

#include "JpegEncoder.h"
#include "TestPattern.h"
#include "win32/Com.h"

CGuestCamera::CGuestCamera(const std::string& nickname, const StreamFormat& format)
    : m_nickname(nickname), m_format(format) {
    // Must come before the thread starts, since Run divides by fps.
    if (m_format.fps <= 0) m_format.fps = 12;
    m_thread = std::thread([this] { Run(); });
}

CGuestCamera::~CGuestCamera() {
    Stop(StreamEnd::Normal);
    if (m_thread.joinable()) m_thread.join();
}

// The first end wins: the destructor's Normal doesn't replace a Broken set earlier by Run.
void CGuestCamera::Stop(StreamEnd how) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped) return;
    m_stopped = true;
    m_end = how;
    m_changed.notify_all();
}

// Counting drops, rather than setting a flag, lets each connection notice the drop for itself and
// leaves nothing to reset. A connection that takes the new generation afterwards is not affected.
void CGuestCamera::Drop(DropMode mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_dropGeneration;
    m_dropMode = mode;
    m_changed.notify_all();
}

uint64_t CGuestCamera::DropGeneration() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropGeneration;
}

void CGuestCamera::AddWatcher() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_watchers;
    m_changed.notify_all();
}

// No notify is needed: Run looks at the count before its next picture and goes to sleep by itself.
void CGuestCamera::RemoveWatcher() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_watchers > 0) --m_watchers;
}

int CGuestCamera::FramesEncoded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_framesEncoded;
}

bool CGuestCamera::Failed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

CGuestCamera::Next CGuestCamera::Wait(uint64_t after, uint64_t dropGeneration, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Next next;
    auto ready = [&] {
        return m_stopped || m_dropGeneration != dropGeneration || (m_latest && m_latestNumber > after);
    };
    // Out of time: `next` still has its default kind, Timeout.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return next;
    // A drop is tested before the end, so it's reported even when the camera has stopped as well.
    // The picture handed over is null if none was encoded yet.
    if (m_dropGeneration != dropGeneration) {
        next.kind = Next::Dropped;
        next.drop = m_dropMode;
        next.jpeg = m_latest;  // a broken-off connection sends part of it
    } else if (m_stopped) {
        next.kind = Next::Ended;
        next.end = m_end;
    } else {
        next.kind = Next::Frame;
        next.jpeg = m_latest;
        next.number = m_latestNumber;
    }
    return next;
}

// The result is m_stopped as it stands when the wait ends, so running out of time gives false.
bool CGuestCamera::WaitStopped(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_stopped; });
}

void CGuestCamera::Run() {
    const win32::ComApartment com(COINIT_MULTITHREADED);
    {
        CTestPattern pattern(m_format.width, m_format.height, m_nickname);
        CJpegEncoder encoder;
        // There is no return here: with m_stopped set, the loop below breaks at its first wait,
        // before anything is painted.
        if (!pattern.IsReady() || !encoder.IsReady()) {
            fprintf(stderr, "live-service: error the guest camera cannot paint or encode\n");
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failed = true;
            m_stopped = true;
            m_end = StreamEnd::Broken;
            m_changed.notify_all();
        }
        auto period = std::chrono::microseconds(1000000 / m_format.fps);
        auto due = std::chrono::steady_clock::now();
        uint64_t number = 0;
        for (;;) {
            {
                // The lock covers only the wait. Painting and encoding run without it, so
                // connections can fetch the previous picture meanwhile.
                std::unique_lock<std::mutex> lock(m_mutex);
                // Paint only for an audience; pictures nobody fetches cost CPU.
                m_changed.wait(lock, [&] { return m_stopped || m_watchers > 0; });
                if (m_stopped) break;
            }
            const uint8_t* pixels = pattern.Paint(++number);
            std::string jpeg;
            bool ok = encoder.Encode(pixels, pattern.Width(), pattern.Height(), pattern.Width() * 4, m_format.quality,
                                     jpeg);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!ok) {
                    fprintf(stderr, "live-service: error JPEG encoding failed\n");
                    m_failed = true;
                    m_stopped = true;
                    m_end = StreamEnd::Broken;
                    m_changed.notify_all();
                    break;
                }
                // A new string replaces the old one instead of overwriting it, so a connection
                // still sending the previous picture keeps it alive through its own pointer.
                m_latest = std::make_shared<const std::string>(std::move(jpeg));
                m_latestNumber = number;
                ++m_framesEncoded;
                m_changed.notify_all();
            }
            // Adding to the due time, not to the present time, keeps the encoding time from
            // stretching the period, which is 83333 microseconds at 12 fps.
            due += period;
            auto now = std::chrono::steady_clock::now();
            if (due < now) due = now;  // after a stall, do not race to catch up
            std::unique_lock<std::mutex> lock(m_mutex);
            // Only a stop ends this wait early; a new watcher or a drop wakes the thread, which
            // finds m_stopped false and sleeps on.
            m_changed.wait_until(lock, due, [&] { return m_stopped; });
            if (m_stopped) break;
        }
    }
}
