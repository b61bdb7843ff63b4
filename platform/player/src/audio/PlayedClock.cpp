/*
 * Committed appends segments that tie device frame numbers to stream time, and Read drops those
 * the device has passed and interpolates inside the one it is in. The last time reached outlives
 * the segments, so a dry or replaced device still reads as valid but not advancing.
 */
#include "PlayedClock.h"

void CPlayedClock::NewDevice(int sampleRate) {
    m_sampleRate = sampleRate;
    m_segments.clear();
}

void CPlayedClock::Committed(UINT64 deviceFrame, UINT32 frames, LONGLONG streamUs) {
    if (frames == 0) return;
    if (!m_segments.empty()) {
        // Runs that follow on in stream time are one segment: the map stays short.
        Segment& last = m_segments.back();
        const LONGLONG expected = last.streamUs + static_cast<LONGLONG>(last.frames) * 1000000 / m_sampleRate;
        const LONGLONG drift = streamUs - expected;
        // Drift is measured from the segment's first frame, so small stamp errors cannot pile up
        // past 1 ms unnoticed. The size cap keeps the 32-bit frame count from overflowing as runs
        // are added.
        if (last.start + last.frames == deviceFrame && drift > -1000 && drift < 1000 && last.frames < 0x40000000u) {
            last.frames += frames;
            return;
        }
    }
    m_segments.push_back(Segment{deviceFrame, frames, streamUs});
}

AudioClockReading CPlayedClock::Read(UINT64 playedFrames) {
    AudioClockReading reading;
    while (!m_segments.empty()) {
        const Segment& front = m_segments.front();
        // A finished segment leaves its end time behind: 480 frames at 48000 Hz from 1000000 give
        // 1010000.
        if (playedFrames >= front.start + front.frames) {
            m_lastUs = front.streamUs +
                       static_cast<LONGLONG>(static_cast<UINT64>(front.frames) * 1000000 / m_sampleRate);
            m_heard = true;
            m_segments.pop_front();
            continue;
        }
        if (playedFrames > front.start) {
            m_lastUs = front.streamUs + static_cast<LONGLONG>((playedFrames - front.start) * 1000000 / m_sampleRate);
            m_heard = true;
        }
        // Still inside what was committed: playing, unless nothing was heard yet.
        reading.advancing = m_heard;
        break;
    }
    reading.valid = m_heard;
    reading.streamUs = m_lastUs;
    return reading;
}
