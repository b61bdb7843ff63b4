#include "SoundTrack.h"

#include "PlaybackClock.h"
#include "PlayerLog.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace {

// Sound this late when it is decoded would be heard behind the pictures: it is
// dropped, up to the sound that can still be heard in time.
const int64_t kLateUs = 60 * 1000;
// About twenty seconds of AAC: a file read at once fits, a stuck output does not grow it.
const size_t kMostPackets = 1000;
// The longest one wait for room in the output; Stop ends it sooner.
const DWORD kSpaceWaitMs = 100;

}  // namespace

CSoundTrack::CSoundTrack(CAudioOutput* output, CPlaybackClock* clock, FormatFunction playing)
    : m_output(output), m_clock(clock), m_playing(std::move(playing)), m_queue(kMostPackets) {}

CSoundTrack::~CSoundTrack() { Close(); }

void CSoundTrack::Packet(const AVCodecParameters* parameters, const AVPacket* packet) {
    if (m_noThread || m_stopped.load()) return;
    if (!m_started) {
        m_started = true;
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (...) {
            m_noThread = true;
            PlayerLog("no thread for the sound; the pictures play without it");
            return;
        }
    }
    CPacketQueue::Item item;
    item.packet = av_packet_clone(packet);
    if (!item.packet) return;
    item.packet->time_base = packet->time_base;
    if (parameters->codec_id != m_codecId) {
        // The parameters are copied here: the demuxer may change its own meanwhile.
        item.opens = avcodec_parameters_alloc();
        if (!item.opens || avcodec_parameters_copy(item.opens, parameters) < 0) {
            avcodec_parameters_free(&item.opens);
            av_packet_free(&item.packet);
            return;
        }
        m_codecId = parameters->codec_id;
        item.timeBaseNum = packet->time_base.num;
        item.timeBaseDen = packet->time_base.den ? packet->time_base.den : 1;
    }
    m_queue.Push(item);
}

void CSoundTrack::End() { m_queue.Finish(0, 0); }

void CSoundTrack::Stop() {
    m_stopped.store(true);
    m_queue.Stop();
    m_output->Stop();
}

void CSoundTrack::Close() {
    Stop();
    if (m_thread.joinable()) m_thread.join();
    m_output->Close();
}

// Late sound is a backlog, dropped; but more of it in a row than a backlog
// can hold means the stream's times moved (or its sound lags its pictures for
// good): the sound from there on is the live edge.
bool CSoundTrack::Late(const AVPacket* packet) {
    const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    int64_t nowUs = 0;
    if (time == AV_NOPTS_VALUE || packet->time_base.den <= 0 || !m_clock->NowUs(&nowUs)) return false;
    const int64_t packetUs = av_rescale_q(time, packet->time_base, AVRational{1, 1000000});
    const int64_t lateUs = nowUs - packetUs;
    if (lateUs <= kLateUs || lateUs >= kLongestBacklogUs) {
        m_dropping = false;
        return false;
    }
    if (!m_dropping) {
        m_dropping = true;
        m_droppedFromUs = packetUs;
    }
    if (packetUs - m_droppedFromUs < kLongestBacklogUs) return true;
    m_dropping = false;
    return false;
}

void CSoundTrack::Write(const void* pcm, UINT32 frames, LONGLONG streamUs, const CAudioFormat& format,
                        unsigned generation) {
    const BYTE* bytes = static_cast<const BYTE*>(pcm);
    UINT32 done = 0;
    while (done < frames && !m_stopped.load()) {
        const int taken = m_output->Write(bytes + static_cast<size_t>(done) * format.frameBytes, frames - done,
                                          generation,
                                          streamUs + static_cast<LONGLONG>(done) * 1000000 / format.sampleRate);
        // Another format since (the output moved to another device): the next
        // frame is made for it.
        if (taken < 0) return;
        done += static_cast<UINT32>(taken);
        if (done < frames)
            m_output->WaitForSpace(std::min<UINT32>(frames - done, format.sampleRate / 50), kSpaceWaitMs);
    }
}

void CSoundTrack::Run() {
    if (m_stopped.load() || !m_output->Start(kOpenWaitMs)) return;
    m_clock->SoundStarts();
    CAudioDecoder decoder;
    CAudioDecoder::Pcm pcm;
    bool playable = false;
    bool skipping = false;
    for (;;) {
        CPacketQueue::Item item;
        int event = 0, error = 0;
        if (m_queue.Pop(&item, &event, &error) != CPacketQueue::kItem) break;
        if (item.opens) {
            playable = decoder.Open(item.opens, static_cast<int>(item.timeBaseNum), static_cast<int>(item.timeBaseDen));
            if (!playable) {
                PlayerLog("the stream's sound (%s) cannot be played; the pictures play without it",
                          avcodec_get_name(item.opens->codec_id));
            }
            avcodec_parameters_free(&item.opens);
        }
        if (!playable || Late(item.packet)) {
            av_packet_free(&item.packet);
            skipping = playable;
            continue;
        }
        if (skipping) {
            // What the decoder holds belongs to the sound dropped.
            decoder.Flush();
            skipping = false;
        }
        decoder.Send(item.packet);
        av_packet_free(&item.packet);
        for (;;) {
            CAudioFormat format;
            const unsigned generation = m_output->GetFormat(&format);
            const CAudioDecoder::Result got = decoder.Receive(format, &pcm);
            if (got == CAudioDecoder::kAgain) break;
            if (got != CAudioDecoder::kOk || pcm.frames == 0) continue;
            m_playing(format);
            Write(pcm.data.data(), pcm.frames, pcm.streamUs, format, generation);
        }
    }
}
