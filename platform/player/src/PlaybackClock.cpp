/*
 * Picks the wall clock or the sound clock under one lock; once m_hasSound is set it stays set.
 */
#include "PlaybackClock.h"

#include "audio/AudioOutput.h"

bool CPlaybackClock::NowUs(int64_t* streamUs) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_hasSound) return m_wall.NowUs(streamUs);
    LONGLONG now = 0;
    if (!m_sound.NowUs(&now)) return false;
    *streamUs = now;
    return true;
}

void CPlaybackClock::Follow(int64_t streamUs) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_hasSound) {
        m_wall.Follow(streamUs);
        return;
    }
    LONGLONG now = 0;
    // With the sound at 8 s, a picture at 6 s is backlog and ignored; one at 2 s is 6 s back,
    // beyond the limit, and moves the clock.
    if (m_sound.NowUs(&now) && streamUs < now && now - streamUs < kLongestBacklogUs) return;
    m_sound.Follow(streamUs);
}

void CPlaybackClock::SoundStarts() {
    // Played silently for want of a device, nothing is heard to follow.
    if (!m_output->HasDevice()) return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_hasSound) return;
    int64_t now = 0;
    // Hands over the time reached, so pictures do not jump at the switch.
    if (m_wall.NowUs(&now)) m_sound.Follow(now);
    m_hasSound = true;
}
