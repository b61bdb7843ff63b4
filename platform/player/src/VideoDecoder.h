// One video decoder (H.264, HEVC, MJPEG, whatever the build has) and the
// conversion of its pictures into rows of R, G, B, A. Used by the presenter
// thread only. FFmpeg decodes with slice threads: frame threads would hold back
// one picture per extra thread, which a live guest cannot afford.
#pragma once

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CVideoDecoder {
public:
    enum Result { kOk, kAgain, kBroken, kTooLarge, kFailed };

    CVideoDecoder() = default;
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // Replaces any decoder with one for `parameters`. kTooLarge when they
    // announce a picture over the cap, kFailed when the codec is not there.
    Result Open(const AVCodecParameters* parameters);
    bool IsOpen() const { return m_context != nullptr; }
    // Forgets pictures in flight (packets were skipped).
    void Flush();

    // A packet in (null: the stream ended, give out what is held back).
    // kBroken for a packet that does not decode; decoding goes on.
    Result Send(const AVPacket* packet);
    // The next decoded picture into Frame(): kOk, kAgain when it needs more
    // input, kTooLarge for a picture over the cap.
    Result Receive();
    const AVFrame* Frame() const { return m_frame; }
    // The picture's time in the stream's time base (AV_NOPTS_VALUE if none).
    int64_t FrameTime() const;

    // Converts Frame() into `rgba`, resized to width x height x 4 bytes.
    bool Convert(std::vector<uint8_t>* rgba);

private:
    void Close();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
};
