/*
 * Decodes video packets with libavcodec and turns the decoded frame into RGBA bytes with
 * libswscale. Open has to succeed before Send and Receive; after each Send, Receive is to be
 * called until it gives kAgain, so that the decoder has room for the next packet. Receive leaves
 * its picture in one shared frame, which FrameTime and Convert read until the next Receive
 * replaces it. A picture side above the limit is reported as kTooLarge, apart from other failures.
 */
#include "VideoDecoder.h"

#include "PlayerErrors.h"
#include "PlayerLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <windows.h>

namespace {

bool TooLarge(int width, int height) { return width > kMaxPictureSide || height > kMaxPictureSide; }

// One thread per processor, from one to four: 3 processors give 3 threads, 16 give 4.
int SliceThreads() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int cores = static_cast<int>(info.dwNumberOfProcessors);
    return cores < 2 ? 1 : (cores > 4 ? 4 : cores);
}

}  // namespace

CVideoDecoder::~CVideoDecoder() {
    Close();
    sws_freeContext(m_scaler);
    av_frame_free(&m_frame);
}

// Also leaves the pointer null, so closing twice is harmless and Flush can tell that no decoder is
// open. The frame and the scaler stay for the next Open.
void CVideoDecoder::Close() { avcodec_free_context(&m_context); }

CVideoDecoder::Result CVideoDecoder::Open(const AVCodecParameters* parameters) {
    Close();
    if (TooLarge(parameters->width, parameters->height)) {
        PlayerLog("the stream announces %dx%d pictures; the player takes at most %dx%d", parameters->width,
                  parameters->height, kMaxPictureSide, kMaxPictureSide);
        return kTooLarge;
    }
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        PlayerLog("no decoder in this build for the stream's video (%s)", avcodec_get_name(parameters->codec_id));
        return kFailed;
    }
    if (!m_frame) m_frame = av_frame_alloc();
    m_context = avcodec_alloc_context3(codec);
    if (!m_frame || !m_context || avcodec_parameters_to_context(m_context, parameters) < 0) {
        Close();
        return kFailed;
    }
    // Slice threads share the work inside one picture; frame threads would hold pictures back,
    // about one for each extra thread.
    m_context->thread_type = FF_THREAD_SLICE;
    m_context->thread_count = SliceThreads();
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // The decoder refuses larger pictures itself, before it allocates them.
    m_context->max_pixels = static_cast<int64_t>(kMaxPictureSide) * kMaxPictureSide;
    const int result = avcodec_open2(m_context, codec, nullptr);
    if (result < 0) {
        PlayerLog("the %s decoder did not open: %s", codec->name, DescribeAvError(result).c_str());
        Close();
        return kFailed;
    }
    return kOk;
}

// Forgets buffered pictures and references, so the packets sent next should begin at a key frame.
void CVideoDecoder::Flush() {
    if (m_context) avcodec_flush_buffers(m_context);
}

CVideoDecoder::Result CVideoDecoder::Send(const AVPacket* packet) {
    const int result = avcodec_send_packet(m_context, packet);
    if (result >= 0 || result == AVERROR(EAGAIN) || result == AVERROR_EOF) return kOk;
    // The context's size may have changed with the stream since Open, so it is looked at again to
    // tell a refused size from broken data.
    if (TooLarge(m_context->width, m_context->height)) return kTooLarge;
    return kBroken;
}

CVideoDecoder::Result CVideoDecoder::Receive() {
    const int result = avcodec_receive_frame(m_context, m_frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return kAgain;
    if (result < 0) return TooLarge(m_context->width, m_context->height) ? kTooLarge : kBroken;
    // max_pixels bounds the area, not the sides: a picture twice the limit wide and a quarter of
    // it high has half the allowed area, and is caught only here.
    if (TooLarge(m_frame->width, m_frame->height)) {
        av_frame_unref(m_frame);
        return kTooLarge;
    }
    return kOk;
}

// In the time base of the packets sent; AV_NOPTS_VALUE when the decoder knows no time.
int64_t CVideoDecoder::FrameTime() const { return m_frame->best_effort_timestamp; }

bool CVideoDecoder::Convert(std::vector<uint8_t>* rgba) {
    const int width = m_frame->width;
    const int height = m_frame->height;
    if (width <= 0 || height <= 0) return false;
    // Full-range JPEG formats are named as such to swscale, which then takes
    // their range right; the deprecated names warn otherwise.
    AVPixelFormat format = static_cast<AVPixelFormat>(m_frame->format);
    int sourceRange = m_frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        format = AV_PIX_FMT_YUV420P;
        sourceRange = 1;
        break;
    case AV_PIX_FMT_YUVJ422P:
        format = AV_PIX_FMT_YUV422P;
        sourceRange = 1;
        break;
    case AV_PIX_FMT_YUVJ444P:
        format = AV_PIX_FMT_YUV444P;
        sourceRange = 1;
        break;
    default: break;
    }
    // Returns the same scaler while size and format stay the same, otherwise frees it and makes
    // another, so the result must replace m_scaler. Source and target sizes are equal: only the
    // colours are converted.
    m_scaler = sws_getCachedContext(m_scaler, width, height, format, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                    nullptr, nullptr, nullptr);
    if (!m_scaler) return false;
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // The range is set only when it differs from the scaler's, which a reused scaler keeps from
    // earlier frames. It decides the blacks: luma 16 becomes 0 from limited range but stays 16
    // from full range.
    if (sws_getColorspaceDetails(m_scaler, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0 &&
        srcRange != sourceRange) {
        sws_setColorspaceDetails(m_scaler, inverse, sourceRange, table, 1, brightness, contrast, saturation);
    }
    // Rows are packed without padding: 640x480 takes strides of 2560 and 1,228,800 bytes. The cast
    // comes first so that the product is not computed in int.
    rgba->resize(static_cast<size_t>(width) * height * 4);
    uint8_t* planes[4] = {rgba->data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    return sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, height, planes, strides) == height;
}
