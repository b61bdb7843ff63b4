/*
 * Samples sit in a fixed ring while a deque of chunks remembers the stream time of what was
 * pushed. Push writes behind the queued frames and adds a chunk; Pop copies from the head and uses
 * up chunks from the front. The two stay in step because the frames left in the chunks always add
 * up to m_queued.
 */
#include "PcmQueue.h"

#include <cstring>
#include <new>

bool CPcmQueue::Reset(const CAudioFormat& format, UINT32 capacityFrames) {
    m_format = format;
    Clear();
    // Capacity stays 0 until the ring exists, so after a failed allocation Push finds no room and
    // returns before it divides by m_capacity.
    m_capacity = 0;
    try {
        m_ring.assign(static_cast<size_t>(capacityFrames) * format.frameBytes, 0);
    } catch (const std::bad_alloc&) {
        m_ring.clear();
        return false;
    }
    m_capacity = capacityFrames;
    return true;
}

void CPcmQueue::Clear() {
    m_head = 0;
    m_queued = 0;
    m_chunks.clear();
}

UINT32 CPcmQueue::Push(const BYTE* data, UINT32 frames, LONGLONG streamUs) {
    const UINT32 room = m_capacity - m_queued;
    if (frames > room) frames = room;
    if (frames == 0) return 0;
    const size_t frameBytes = static_cast<size_t>(m_format.frameBytes);
    UINT32 tail = (m_head + m_queued) % m_capacity;
    UINT32 done = 0;
    while (done < frames) {
        // A copy stops at the ring's end: with capacity 10 and tail 8, five frames go in as 2 at
        // the end and 3 at the start.
        const UINT32 span = (m_capacity - tail) < (frames - done) ? (m_capacity - tail) : (frames - done);
        memcpy(&m_ring[tail * frameBytes], data + done * frameBytes, span * frameBytes);
        done += span;
        tail = (tail + span) % m_capacity;
    }
    m_queued += frames;
    m_chunks.push_back(Chunk{frames, 0, streamUs});
    return frames;
}

UINT32 CPcmQueue::Pop(BYTE* out, UINT32 frames, std::vector<Run>* runs) {
    if (frames > m_queued) frames = m_queued;
    const size_t frameBytes = static_cast<size_t>(m_format.frameBytes);
    UINT32 done = 0;
    while (done < frames) {
        Chunk& chunk = m_chunks.front();
        const UINT32 take = chunk.frames < frames - done ? chunk.frames : frames - done;
        for (UINT32 copied = 0; copied < take;) {
            const UINT32 span = (m_capacity - m_head) < (take - copied) ? (m_capacity - m_head) : (take - copied);
            memcpy(out + (done + copied) * frameBytes, &m_ring[m_head * frameBytes], span * frameBytes);
            copied += span;
            m_head = (m_head + span) % m_capacity;
        }
        // Timed from the chunk's first frame, so rounding does not build up over partial pops: at
        // 48000 Hz a chunk stamped 1000000 with 240 frames taken gives 1005000.
        runs->push_back(Run{take, chunk.streamUs + static_cast<LONGLONG>(chunk.taken) * 1000000 / m_format.sampleRate});
        chunk.frames -= take;
        chunk.taken += take;
        if (chunk.frames == 0) m_chunks.pop_front();
        done += take;
    }
    m_queued -= frames;
    return frames;
}
