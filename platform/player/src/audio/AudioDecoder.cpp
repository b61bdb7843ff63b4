/*
 * Turns AAC and MP3 packets into PCM laid out the way the output plays it. Open builds the
 * decoder, Send feeds it packets, and Receive pulls one frame at a time through a resampler that
 * is made for the first frame and remade when either side's format changes. Each result carries
 * its start in microseconds, taken from the frame's timestamp or, without one, from where the
 * previous result ended, which m_nextUs remembers between calls.
 */
#include "AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <cstring>

CAudioDecoder::~CAudioDecoder() { Close(); }

// The three free calls accept null and null the pointer they are given, so this also clears up
// after an Open that stopped halfway.
void CAudioDecoder::Close() {
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
    m_inRate = 0;
    m_inChannels = 0;
    m_inSampleFormat = -1;
}

bool CAudioDecoder::Open(const AVCodecParameters* parameters, int timeBaseNum, int timeBaseDen) {
    Close();
    if (parameters->codec_id != AV_CODEC_ID_AAC && parameters->codec_id != AV_CODEC_ID_MP3) return false;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    if (!m_context || !m_frame || avcodec_parameters_to_context(m_context, parameters) < 0) {
        Close();
        return false;
    }
    // Receive rescales timestamps with this base, so a denominator of zero or less becomes 1 to
    // keep the division defined.
    m_context->pkt_timebase = AVRational{timeBaseNum, timeBaseDen > 0 ? timeBaseDen : 1};
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        Close();
        return false;
    }
    return true;
}

void CAudioDecoder::Flush() {
    if (m_context) avcodec_flush_buffers(m_context);
    // What the resampler holds back belongs to the sound skipped.
    if (m_resampler) swr_init(m_resampler);
}

bool CAudioDecoder::Send(const AVPacket* packet) { return m_context && avcodec_send_packet(m_context, packet) >= 0; }

// Reads the input side from m_frame, so a frame must have been received first. The formats are
// recorded only on success; after a failure m_resampler is null and the next frame tries again.
bool CAudioDecoder::MakeResampler(const CAudioFormat& format) {
    swr_free(&m_resampler);
    AVSampleFormat out = AV_SAMPLE_FMT_NONE;
    // Float is tested first because 32-bit integers have the same width: 32 bits with isFloat
    // gives FLT, without it S32. 24-bit output also asks for S32, which Receive then packs.
    if (format.isFloat && format.bitsPerSample == 32) out = AV_SAMPLE_FMT_FLT;
    else if (format.bitsPerSample == 16) out = AV_SAMPLE_FMT_S16;
    else if (format.bitsPerSample == 24 || format.bitsPerSample == 32) out = AV_SAMPLE_FMT_S32;
    else if (format.bitsPerSample == 8) out = AV_SAMPLE_FMT_U8;
    if (out == AV_SAMPLE_FMT_NONE) return false;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, format.channels);
    AVChannelLayout inLayout;
    if (av_channel_layout_copy(&inLayout, &m_frame->ch_layout) < 0 || inLayout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // Streams that name no layout get the usual one for their count.
        const int channels = m_frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_default(&inLayout, channels);
    }
    const int made = swr_alloc_set_opts2(&m_resampler, &outLayout, out, format.sampleRate, &inLayout,
                                         static_cast<AVSampleFormat>(m_frame->format), m_frame->sample_rate, 0,
                                         nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    if (made < 0 || swr_init(m_resampler) < 0) {
        swr_free(&m_resampler);
        return false;
    }
    m_outFormat = format;
    m_inRate = m_frame->sample_rate;
    m_inChannels = m_frame->ch_layout.nb_channels;
    m_inSampleFormat = m_frame->format;
    return true;
}

CAudioDecoder::Result CAudioDecoder::Receive(const CAudioFormat& format, Pcm* pcm) {
    if (!m_context) return kFailed;
    av_frame_unref(m_frame);
    if (avcodec_receive_frame(m_context, m_frame) < 0) return kAgain;
    if (!format.IsValid() || m_frame->sample_rate <= 0 || m_frame->ch_layout.nb_channels <= 0) return kFailed;
    if (!m_resampler || format != m_outFormat || m_frame->sample_rate != m_inRate ||
        m_frame->ch_layout.nb_channels != m_inChannels || m_frame->format != m_inSampleFormat) {
        if (!MakeResampler(format)) return kFailed;
    }
    // The resampler holds back a few samples: what comes out now began that much earlier.
    const LONGLONG heldUs = swr_get_delay(m_resampler, 1000000);
    const int64_t time = m_frame->best_effort_timestamp;
    LONGLONG startUs = m_nextUs;
    // With a time base of 1/90000, a time of 180000 is 2000000 us; if 48 samples at 48000 Hz are
    // held back, heldUs is 1000 and the output starts at 1999000. m_nextUs needs no such
    // correction, being the end of what already came out.
    if (time != AV_NOPTS_VALUE) startUs = av_rescale_q(time, m_context->pkt_timebase, AVRational{1, 1000000}) - heldUs;

    const bool packs24 = format.bitsPerSample == 24 && !format.isFloat;
    const int sampleBytes = packs24 ? 4 : format.bitsPerSample / 8;
    // An upper bound that counts the samples held back; pcm->data is cut to the frames really
    // produced afterwards.
    const int capacity = swr_get_out_samples(m_resampler, m_frame->nb_samples);
    if (capacity <= 0) return kAgain;
    std::vector<BYTE>& target = packs24 ? m_wide : pcm->data;
    target.resize(static_cast<size_t>(capacity) * format.channels * sampleBytes);
    uint8_t* out = target.data();
    const int frames = swr_convert(m_resampler, &out, capacity, const_cast<const uint8_t**>(m_frame->extended_data),
                                   m_frame->nb_samples);
    if (frames < 0) return kFailed;
    if (packs24) {
        // The upper three bytes of each little-endian 32-bit sample.
        const size_t samples = static_cast<size_t>(frames) * format.channels;
        pcm->data.resize(samples * 3);
        for (size_t i = 0; i < samples; ++i) std::memcpy(&pcm->data[i * 3], &m_wide[i * 4 + 1], 3);
    } else {
        pcm->data.resize(static_cast<size_t>(frames) * format.frameBytes);
    }
    pcm->frames = static_cast<UINT32>(frames);
    pcm->streamUs = startUs;
    m_nextUs = startUs + static_cast<LONGLONG>(frames) * 1000000 / format.sampleRate;
    return kOk;
}
