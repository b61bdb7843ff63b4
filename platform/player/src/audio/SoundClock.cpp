#include "SoundClock.h"

bool CSoundClock::SoundRecent(LONGLONG nowUs) const {
    return m_heard && nowUs - m_heardAtUs < static_cast<LONGLONG>(kHoldMs) * 1000;
}

bool CSoundClock::NowUs(LONGLONG* streamUs) {
    const LONGLONG nowUs = WallMicroseconds();
    const AudioClockReading reading = m_output->Clock();
    if (reading.valid && reading.advancing) {
        m_heard = true;
        m_heardAtUs = nowUs;
        m_anchored = true;
        m_anchorFromSound = true;
        m_anchorStreamUs = reading.streamUs;
        m_anchorWallUs = nowUs;
        *streamUs = reading.streamUs;
        return true;
    }
    if (SoundRecent(nowUs)) {
        // A gap in the sound: the pictures wait for it where it stopped.
        *streamUs = m_anchorStreamUs;
        return true;
    }
    if (!m_anchored) return false;
    if (m_anchorFromSound) {
        // The hold ran out: the wall clock takes over from where the sound
        // stopped, from the moment the pictures stopped waiting.
        m_anchorWallUs = m_heardAtUs + static_cast<LONGLONG>(kHoldMs) * 1000;
        m_anchorFromSound = false;
    }
    const LONGLONG since = nowUs - m_anchorWallUs;
    *streamUs = m_anchorStreamUs + (since > 0 ? since : 0);
    return true;
}

void CSoundClock::Follow(LONGLONG streamUs) {
    const LONGLONG nowUs = WallMicroseconds();
    if (SoundRecent(nowUs)) return;
    m_anchored = true;
    m_anchorStreamUs = streamUs;
    m_anchorWallUs = nowUs;
    m_anchorFromSound = false;
}
