/*
 * Follow pins a stream time to the current wall time; NowUs adds the wall time passed since.
 */
#include "MediaClock.h"

#include <windows.h>

int64_t WallClockUs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Seconds and remainder are scaled apart to keep the product small: 25 ticks at 10 a second
    // give 2000000 + 500000.
    return static_cast<int64_t>(now.QuadPart / frequency.QuadPart * 1000000 +
                                now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

bool CWallClock::NowUs(int64_t* streamUs) {
    if (!m_anchored) return false;
    *streamUs = m_anchorStreamUs + (WallClockUs() - m_anchorWallUs);
    return true;
}

void CWallClock::Follow(int64_t streamUs) {
    m_anchored = true;
    m_anchorStreamUs = streamUs;
    m_anchorWallUs = WallClockUs();
}
