#include "SilentDevice.h"

namespace {

const DWORD kSilentLeadMs = 300;

}  // namespace

CSilentDevice::CSilentDevice(const CAudioFormat& format)
    : m_format(format), m_scratch(static_cast<size_t>(format.sampleRate) * kSilentLeadMs / 1000 * format.frameBytes) {
    QueryPerformanceFrequency(&m_frequency);
}

CAudioFormat CSilentDevice::DefaultFormat() {
    CAudioFormat format;
    format.sampleRate = 48000;
    format.channels = 2;
    format.bitsPerSample = 32;
    format.frameBytes = 8;
    format.isFloat = true;
    return format;
}

UINT64 CSilentDevice::ElapsedFrames() {
    if (!m_started) return 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const UINT64 ticks = static_cast<UINT64>(now.QuadPart - m_start.QuadPart);
    return ticks / static_cast<UINT64>(m_frequency.QuadPart) * m_format.sampleRate +
           ticks % static_cast<UINT64>(m_frequency.QuadPart) * m_format.sampleRate /
               static_cast<UINT64>(m_frequency.QuadPart);
}

bool CSilentDevice::Played(UINT64* frames) {
    UINT64 played = m_startFrame + ElapsedFrames();
    if (played >= m_committed) {
        // Ran dry: like a real device it stops at the end of what it was given,
        // and the wall clock starts again with the next data.
        played = m_committed;
        m_started = false;
        m_startFrame = m_committed;
    }
    *frames = played;
    return true;
}

int CSilentDevice::Writable(UINT32 maxFrames) {
    UINT64 played = 0;
    Played(&played);
    // Nothing is heard, so a longer lead costs nothing and keeps the clock
    // going through a late wake of the thread.
    const UINT64 lead = static_cast<UINT64>(m_format.sampleRate) * kSilentLeadMs / 1000;
    const UINT64 queued = m_committed - played;
    UINT64 room = queued >= lead ? 0 : lead - queued;
    const UINT64 scratchFrames = m_scratch.size() / static_cast<UINT64>(m_format.frameBytes);
    if (room > scratchFrames) room = scratchFrames;
    if (room > maxFrames) room = maxFrames;
    return static_cast<int>(room);
}

BYTE* CSilentDevice::Lock(UINT32) { return m_scratch.data(); }

bool CSilentDevice::Commit(UINT32 frames) {
    if (frames == 0) return true;
    if (!m_started) {
        QueryPerformanceCounter(&m_start);
        m_started = true;
        m_startFrame = m_committed;
    }
    m_committed += frames;
    return true;
}
