/*
 * Hands packets from one thread to another through a deque under one mutex, with a single
 * condition variable for arrivals, the end and the stop. The queue owns what its items point to
 * until Pop passes it on; what is dropped or left at destruction is freed here.
 */
#include "PacketQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

CPacketQueue::~CPacketQueue() {
    for (Item& item : m_items) Free(&item);
}

// Both calls accept a null pointer, so an item may lack a packet or parameters.
void CPacketQueue::Free(Item* item) {
    av_packet_free(&item->packet);
    avcodec_parameters_free(&item->opens);
}

void CPacketQueue::Push(const Item& item) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_items.push_back(item);
    // More means the taker cannot keep up at all, and older packets are worth
    // nothing to a live guest.
    if (m_items.size() > m_mostPackets) {
        // 0 means none found, as a keyframe at the front would free no room. With 301 items and
        // the newest keyframe at 250, 250 go and 51 stay.
        size_t keyframe = 0;
        for (size_t i = m_items.size(); i-- > 1;) {
            if (m_items[i].packet && (m_items[i].packet->flags & AV_PKT_FLAG_KEY)) {
                keyframe = i;
                break;
            }
        }
        // Without a keyframe to go to, the oldest packet goes; the decoder
        // shows damage until the next keyframe rather than the queue growing.
        DropBeforeLocked(keyframe ? keyframe : 1);
    }
    m_changed.notify_all();
}

// The caller holds m_lock, and `keyframe` must be below the item count, because the item at that
// index inherits the parameters.
size_t CPacketQueue::DropBeforeLocked(size_t keyframe) {
    size_t dropped = 0;
    AVCodecParameters* opens = nullptr;
    int64_t num = 1, den = 1;
    for (size_t i = 0; i < keyframe; ++i) {
        Item& item = m_items.front();
        if (item.opens) {
            // Of several dropped openings only the latest matters, so the one carried so far is
            // freed.
            avcodec_parameters_free(&opens);
            opens = item.opens;
            num = item.timeBaseNum;
            den = item.timeBaseDen;
            // Cleared so that Free below does not release the parameters being carried over.
            item.opens = nullptr;
        }
        Free(&item);
        m_items.pop_front();
        ++dropped;
    }
    if (opens) {
        Item& first = m_items.front();
        // The kept item's own parameters are newer than the carried ones and win.
        if (first.opens) {
            avcodec_parameters_free(&opens);
        } else {
            first.opens = opens;
            first.timeBaseNum = num;
            first.timeBaseDen = den;
        }
    }
    return dropped;
}

void CPacketQueue::Finish(int event, int error) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_finished = true;
    m_event = event;
    m_error = error;
    m_changed.notify_all();
}

void CPacketQueue::Stop() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopped = true;
    m_changed.notify_all();
}

CPacketQueue::Popped CPacketQueue::Pop(Item* item, int* event, int* error) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_stopped || m_finished || !m_items.empty(); });
    // Stop wins over items still queued, whereas the end is reported only once the queue is empty.
    if (m_stopped) return kStopped;
    if (m_items.empty()) {
        *event = m_event;
        *error = m_error;
        return kFinished;
    }
    *item = m_items.front();
    m_items.pop_front();
    return kItem;
}

bool CPacketQueue::Sleep(int64_t microseconds) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Push and Finish signal the same variable; the predicate keeps them from cutting the sleep
    // short.
    m_changed.wait_for(hold, std::chrono::microseconds(microseconds), [this] { return m_stopped; });
    return !m_stopped;
}

size_t CPacketQueue::Waiting() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_items.size();
}

size_t CPacketQueue::DropToNewestKeyframe() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (size_t i = m_items.size(); i-- > 0;) {
        if (m_items[i].packet && (m_items[i].packet->flags & AV_PKT_FLAG_KEY)) return i ? DropBeforeLocked(i) : 0;
    }
    return 0;
}
