// The PCM the caller has written and the device has not yet taken: a ring of
// frames of one format, each run of frames stamped with the stream time of its
// first frame. Not locked: the output guards it with its own lock.
#pragma once

#include "AudioFormat.h"

#include <deque>
#include <vector>

class CPcmQueue {
public:
    // One run of frames taken out together, for the played-time map.
    struct Run {
        UINT32 frames;
        LONGLONG streamUs;
    };

    // Empties the queue and makes room for capacityFrames of the format; false
    // when the memory cannot be had (the queue then takes nothing).
    bool Reset(const CAudioFormat& format, UINT32 capacityFrames);
    void Clear();

    // Copies in as many frames as fit; answers how many.
    UINT32 Push(const BYTE* data, UINT32 frames, LONGLONG streamUs);
    // Copies out up to frames, oldest first; answers how many, and appends the
    // stamps of what it took to runs.
    UINT32 Pop(BYTE* out, UINT32 frames, std::vector<Run>* runs);

    UINT32 Queued() const { return m_queued; }
    UINT32 Capacity() const { return m_capacity; }
    const CAudioFormat& Format() const { return m_format; }

private:
    struct Chunk {
        UINT32 frames;      // left in the queue
        UINT32 taken;       // already popped, for the time of the rest
        LONGLONG streamUs;  // of the chunk's first frame as written
    };

    CAudioFormat m_format;
    std::vector<BYTE> m_ring;
    UINT32 m_capacity = 0;
    UINT32 m_head = 0;  // frame index of the oldest queued frame
    UINT32 m_queued = 0;
    std::deque<Chunk> m_chunks;
};
