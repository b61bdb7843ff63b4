// Opening a stream and reading its packets with FFmpeg's demuxers. Used by the
// playback (reading) thread only. Every wait inside FFmpeg is bounded: the
// interrupt callback ends it as soon as the playback is stopped, or when the
// server has sent nothing for the stall time-out (also while connecting, while
// waiting for the answer and in the middle of a read).
//
// A live stream that is lost must not look like one that ended: the first is
// event 9 (the session reconnects), the second event 8.
//  - HTTP (FLV, MJPEG): the body ends cleanly with its last chunk, with the
//    bytes its Content-Length announced, or with a camera's closing boundary.
//    A body that stops otherwise (a chunked body without its last chunk, fewer
//    bytes than announced, the connection reset) broke off; so did one that
//    ends inside a packet.
//  - HLS: a playlist with #EXT-X-ENDLIST that has played out ended. A live
//    playlist (without it) that gives no new packet for three target
//    durations (the stall time-out when it names none) broke off; so did one
//    that can no longer be read.
//  - RTMP: any end of a live stream is a break.
#pragma once

#include "StreamAddress.h"

#include <atomic>
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

class CStreamReader {
public:
    enum Result { kPacket, kEnd, kLost, kStopped };

    CStreamReader(const std::atomic<bool>& stop, uint32_t stallTimeoutMs);
    ~CStreamReader();
    CStreamReader(const CStreamReader&) = delete;
    CStreamReader& operator=(const CStreamReader&) = delete;

    // kPacket when open (no packet is read), kLost with Error() set, or kStopped.
    Result Open(const StreamAddress& address);
    // The next packet of any stream into `packet`; kEnd at the clean end of the
    // stream, kLost when it broke off or stalled (Error() says why).
    Result Read(AVPacket* packet);

    AVStream* Stream(int index) const;
    // A player error code (PlayerErrors.h) after kLost.
    int Error() const { return m_error; }

private:
    static int Interrupted(void* self);
    void ArmDeadline(int64_t us);
    Result Failed(const char* doing, int averror, int playerError);
    Result HlsStopped(int averror);

    const std::atomic<bool>& m_stop;
    const int64_t m_stallUs;
    int64_t m_readStallUs;  // the longest wait for a packet
    std::atomic<int64_t> m_deadlineUs{0};
    AVFormatContext* m_context = nullptr;
    AVIOContext* m_io = nullptr;  // ours when the answer's type chose the format
    bool m_open = false;
    bool m_multipart = false;
    bool m_lastCutShort = false;
    bool m_stalled = false;         // HLS: the wait for a packet ran out
    std::string m_closingBoundary;  // "--<boundary>--" of a multipart answer
    int m_error = 0;
    StreamAddress m_address;
};
