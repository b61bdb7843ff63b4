// The clock of one playback: the stream time to show and to hear now. The
// presenter thread shows pictures by it (NowUs, Follow); the sound thread
// reads it to drop sound that comes too late (NowUs) and says when the
// stream's sound starts (SoundStarts). Until then it is the wall clock that
// the presenter anchors; from then on it is the sound clock over the
// playback's output (CSoundClock), so the pictures follow the sound heard,
// and the wall clock again where no sound is heard for a while. A playback
// whose output has no device when its sound starts (it plays silently) has
// nothing heard to follow: its pictures go by the wall clock, as for a
// stream without sound, also if a device turns up later in it.
//
// With sound, pictures behind the clock are a backlog (a burst after a
// stall): the sound thread drops its part of it and the pictures catch up
// with the sound, so the presenter's Follow does not pull the clock back to
// them. A step back of more than a backlog can hold is new times, and taken.
#pragma once

#include "MediaClock.h"
#include "audio/SoundClock.h"

#include <mutex>

class CAudioOutput;

// The most a backlog holds: a stream silent for longer is lost (the stall time-out).
const int64_t kLongestBacklogUs = 5 * 1000 * 1000;

class CPlaybackClock final : public IMediaClock {
public:
    explicit CPlaybackClock(CAudioOutput* output) : m_output(output), m_sound(output) {}

    bool NowUs(int64_t* streamUs) override;
    void Follow(int64_t streamUs) override;
    // The sound plays from now on (when a device plays it); the time shown so
    // far carries over.
    void SoundStarts();

private:
    CAudioOutput* m_output;
    std::mutex m_lock;  // the presenter and the sound thread both read it
    CWallClock m_wall;
    CSoundClock m_sound;
    bool m_hasSound = false;
};
