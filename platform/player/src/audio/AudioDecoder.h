// The stream's sound decoded by FFmpeg (AAC or MP3) and resampled by
// swresample into the format the sound output plays. Used by the sound thread
// only (SoundTrack.h).
#pragma once

#include "AudioFormat.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class CAudioDecoder {
public:
    enum Result { kOk, kAgain, kFailed };

    // Decoded sound in the output's format: interleaved frames and the stream
    // time of the first one.
    struct Pcm {
        std::vector<BYTE> data;
        UINT32 frames = 0;
        LONGLONG streamUs = 0;
    };

    CAudioDecoder() = default;
    ~CAudioDecoder();
    CAudioDecoder(const CAudioDecoder&) = delete;
    CAudioDecoder& operator=(const CAudioDecoder&) = delete;

    // Replaces any decoder with one for `parameters`, whose packet times count
    // in timeBaseNum / timeBaseDen seconds. False for a codec other than AAC
    // and MP3 or one the build lacks.
    bool Open(const AVCodecParameters* parameters, int timeBaseNum, int timeBaseDen);
    bool IsOpen() const { return m_context != nullptr; }
    // Forgets what is in flight (packets were skipped).
    void Flush();

    // A packet in; false for one that does not decode (decoding goes on).
    bool Send(const AVPacket* packet);
    // The next decoded frame, converted to `format` into *pcm: kOk, kAgain when
    // the decoder needs another packet, kFailed when it cannot be converted.
    Result Receive(const CAudioFormat& format, Pcm* pcm);

private:
    bool MakeResampler(const CAudioFormat& format);
    void Close();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_resampler = nullptr;
    // What the resampler was made for.
    CAudioFormat m_outFormat;
    int m_inRate = 0, m_inChannels = 0, m_inSampleFormat = -1;
    std::vector<BYTE> m_wide;  // 24-bit output goes through 32-bit samples
    LONGLONG m_nextUs = 0;     // where a frame without a time follows on
};
