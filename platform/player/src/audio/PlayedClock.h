// Maps the frames a device has played to the stream time of the sample being
// heard: each run of frames committed to the device keeps the stream time of
// its first frame. Used by the output's thread only.
#pragma once

#include <windows.h>

#include <deque>

struct AudioClockReading {
    bool valid = false;      // some of the stream has been heard
    bool advancing = false;  // the device is playing the stream now (false: ran dry, flushed, or between devices)
    LONGLONG streamUs = 0;   // stream time of the sample being heard; while not advancing, the last one heard
};

class CPlayedClock {
public:
    // A new device: its frames count from 0; the last time heard is kept.
    void NewDevice(int sampleRate);
    // Frames starting at the device's committed count, at streamUs.
    void Committed(UINT64 deviceFrame, UINT32 frames, LONGLONG streamUs);
    // The reading for a device that has played playedFrames of its committed frames.
    AudioClockReading Read(UINT64 playedFrames);

private:
    struct Segment {
        UINT64 start;
        UINT32 frames;
        LONGLONG streamUs;
    };

    int m_sampleRate = 0;
    std::deque<Segment> m_segments;
    bool m_heard = false;
    LONGLONG m_lastUs = 0;
};
