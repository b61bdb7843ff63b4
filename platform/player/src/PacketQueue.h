// The packets of one stream between the reading thread (Push, Finish) and the
// thread that decodes them (Pop, DropToNewestKeyframe, Waiting): the presenter
// thread for the pictures, the sound thread for the sound. Stop, from any
// thread, wakes the taker for good. The queue is bounded: when the taker is far
// behind, the oldest packets go up to the next keyframe (every sound packet is one).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct AVCodecParameters;
struct AVPacket;

class CPacketQueue {
public:
    struct Item {
        AVPacket* packet = nullptr;          // owned by the taker
        AVCodecParameters* opens = nullptr;  // a new video stream begins: open a decoder for it (owned by the taker)
        int64_t timeBaseNum = 1, timeBaseDen = 1;
    };
    enum Popped { kItem, kFinished, kStopped };

    // About ten seconds of pictures at 30 a second.
    static const size_t kDefaultMostPackets = 300;

    explicit CPacketQueue(size_t mostPackets = kDefaultMostPackets) : m_mostPackets(mostPackets) {}
    ~CPacketQueue();
    CPacketQueue(const CPacketQueue&) = delete;
    CPacketQueue& operator=(const CPacketQueue&) = delete;

    // Takes ownership of the item's packet and parameters.
    void Push(const Item& item);
    // No more items follow; `event` and `error` are the playback's ending.
    void Finish(int event, int error);
    void Stop();

    // Waits for an item, the end (after the last item) or Stop. `event` and
    // `error` are filled at kFinished.
    Popped Pop(Item* item, int* event, int* error);
    // Waits until Stop or `microseconds` have passed; false when stopped.
    bool Sleep(int64_t microseconds);

    // Packets waiting behind the one being decoded.
    size_t Waiting();
    // When a keyframe waits, drops every packet before the newest one and
    // answers how many went; a new stream's parameters are never dropped.
    size_t DropToNewestKeyframe();

private:
    static void Free(Item* item);
    size_t DropBeforeLocked(size_t keyframe);

    const size_t m_mostPackets;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Item> m_items;
    bool m_finished = false;
    bool m_stopped = false;
    int m_event = 0;
    int m_error = 0;
};
