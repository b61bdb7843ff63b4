/*
 * Runs one playback as two loops that meet in m_queue. Read takes packets from the stream and
 * sends video to the queue and sound to m_sound; Present pops the queue, decodes, waits on m_clock
 * and delivers through m_gate. The way a stream ended goes through the queue too, so the final
 * event normally comes from Present. In the other direction Present sets m_cancelled and stops the
 * queue when it finishes, which ends Read. Read joins Present before it closes the sound.
 */
#include "Playback.h"

#include "PacketQueue.h"
#include "PlaybackClock.h"
#include "PlayerErrors.h"
#include "PlayerLog.h"
#include "SoundTrack.h"
#include "StreamReader.h"
#include "VideoDecoder.h"
#include "audio/AudioOutput.h"
#include "win32/Utf.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <new>
#include <thread>

namespace {

// A picture this late with newer packets waiting is decoded but not shown.
const int64_t kLateUs = 100 * 1000;
// A picture this late drops the queue to its newest keyframe, if one waits.
const int64_t kFarBehindUs = 300 * 1000;
// Waiting longer than this for a picture's time means the times jumped.
const int64_t kLongestWaitUs = 2 * 1000 * 1000;

// What the new thread takes over: its own share in the playback, so that the object lives until
// Read returns, and one reference on the library, which ThreadMain gives back as it exits.
struct ThreadStart {
    std::shared_ptr<CPlayback> playback;
    HMODULE module;
};

// The output's own lines ("no audio output device ...; playing without
// sound"). No playback is named: the output's thread may outlive it.
void SoundLog(void*, const wchar_t* line) { PlayerLog("sound: %s", win32::WideToUtf8(line).c_str()); }

}  // namespace

// The members are built in the order the header declares them, not the order written here. The
// clock keeps a raw pointer to the output, and the sound track is given both, so the output has to
// stay declared before the clock and the clock before the sound; destruction then runs the other
// way round.
CPlayback::CPlayback(const StreamAddress& address, std::shared_ptr<CCallbackGate> gate, DWORD stallTimeoutMs)
    : m_address(address),
      m_gate(std::move(gate)),
      m_stallTimeoutMs(stallTimeoutMs),
      m_queue(new CPacketQueue),
      m_output(new CAudioOutput(&SoundLog, nullptr)),
      m_clock(new CPlaybackClock(m_output.get())),
      m_sound(new CSoundTrack(m_output.get(), m_clock.get(),
                              [this](const CAudioFormat& format) { TellSoundFormat(format); })) {}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
CPlayback::~CPlayback() = default;

bool CPlayback::Start(const std::shared_ptr<CPlayback>& playback) {
    HMODULE module = nullptr;
    // With this flag the call also raises the library's reference count, so the code stays loaded
    // while the thread runs in it. Each failure path below has to give that reference back.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&CPlayback::ThreadMain),
                            &module))
        return false;
    // Belongs to this function until CreateThread succeeds, then to ThreadMain.
    ThreadStart* start = new (std::nothrow) ThreadStart{playback, module};
    if (!start) {
        FreeLibrary(module);
        return false;
    }
    HANDLE thread = CreateThread(nullptr, 0, &CPlayback::ThreadMain, start, 0, nullptr);
    if (!thread) {
        delete start;
        FreeLibrary(module);
        return false;
    }
    // Gives up the handle only; the thread runs on and nobody waits for it.
    CloseHandle(thread);
    return true;
}

DWORD WINAPI CPlayback::ThreadMain(void* parameter) {
    HMODULE module = nullptr;
    {
        // The inner block makes start, and with it the share in the playback, go away before
        // FreeLibraryAndExitThread. That call does not return, so destructors still pending there
        // would not run.
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
        module = start->module;
        start->playback->Read();
    }
    // The library may have been freed by everyone else meanwhile.
    FreeLibraryAndExitThread(module, 0);
}

bool CPlayback::Cancel() {
    // The flag goes first, so that a thread woken by the stops below already finds it set.
    m_cancelled.store(true);
    m_queue->Stop();
    m_sound->Stop();
    return m_gate->Cancel(&m_run);
}

void CPlayback::SetVolume(int volume) { m_output->SetVolume(volume); }

void CPlayback::SetMute(bool mute) { m_output->SetMute(mute); }

// Reports a format only when one of its four numbers or the callback's generation differs from the
// last report. 44100 Hz, 2 channels, 16 bits, 4 bytes a frame is told once, and again after a new
// callback is set.
void CPlayback::TellSoundFormat(const CAudioFormat& format) {
    const int told[4] = {format.sampleRate, format.channels, format.bitsPerSample, format.frameBytes};
    if (m_toldAny && std::equal(told, told + 4, m_toldFormat) && m_gate->Generation() == m_toldGeneration) return;
    m_gate->Call(&m_run, false, [&](IRVPlayerCallback* callback, unsigned generation) {
        callback->OnAudioFormat(told[0], told[1], told[2], told[3]);
        // Noted inside the call, so a format counts as told only when the gate really ran it.
        std::copy(told, told + 4, m_toldFormat);
        m_toldGeneration = generation;
        m_toldAny = true;
    });
}

// Stores the reason before the caller reports the event, so a callback that asks for the last
// error already finds it.
int CPlayback::Lost(int error) {
    m_error.store(error);
    return RVPLAYER_EVENT_LOST;
}

void CPlayback::Read() {
    std::thread presenter;
    try {
        // The std::thread constructor throws when no thread can be made. There is no presenter to
        // report the loss then, so this thread does it.
        presenter = std::thread([this] { Present(); });
    } catch (...) {
        m_state.store(kLost);
        const int event = Lost(kPlayerNoThread);
        m_gate->Call(&m_run, true,
                     [event](IRVPlayerCallback* callback, unsigned) { callback->OnPlayerEvent(event, 0, 0, 0); });
        return;
    }
    {
        // The block ends the reader's life before the join, so it is not kept while the presenter
        // finishes.
        CStreamReader reader(m_cancelled, m_stallTimeoutMs);
        CStreamReader::Result result = reader.Open(m_address);
        int videoIndex = -1;
        int audioIndex = -1;
        while (result == CStreamReader::kPacket) {
            // A new packet for each round, since a video packet is handed on to the queue and
            // cannot be reused.
            AVPacket* packet = av_packet_alloc();
            if (!packet) {
                result = CStreamReader::kLost;
                break;
            }
            result = reader.Read(packet);
            AVStream* stream = result == CStreamReader::kPacket ? reader.Stream(packet->stream_index) : nullptr;
            if (!stream) {
                av_packet_free(&packet);
                // Serves two cases: a failed read leaves the loop through its condition, while a
                // packet of an unknown stream is just skipped.
                continue;
            }
            const AVMediaType type = stream->codecpar->codec_type;
            // The first video stream that delivers a packet is the one played. If stream 1 comes
            // first, videoIndex becomes 1 and packets of a second video stream 2 fall to the else
            // branch and are freed.
            if (type == AVMEDIA_TYPE_VIDEO && (videoIndex < 0 || videoIndex == packet->stream_index)) {
                CPacketQueue::Item item;
                item.packet = packet;
                if (videoIndex < 0) {
                    // The parameters are copied here: the demuxer may change the
                    // stream's own while the presenter opens its decoder.
                    videoIndex = packet->stream_index;
                    item.opens = avcodec_parameters_alloc();
                    if (!item.opens || avcodec_parameters_copy(item.opens, stream->codecpar) < 0) {
                        avcodec_parameters_free(&item.opens);
                        av_packet_free(&packet);
                        result = CStreamReader::kLost;
                        break;
                    }
                    item.timeBaseNum = stream->time_base.num;
                    // A zero denominator becomes 1, because Present divides by it.
                    item.timeBaseDen = stream->time_base.den ? stream->time_base.den : 1;
                }
                // From here the packet and the copied parameters belong to whoever pops the item,
                // so neither is freed here.
                m_queue->Push(item);
            } else {
                if (type == AVMEDIA_TYPE_AUDIO && (audioIndex < 0 || audioIndex == packet->stream_index)) {
                    audioIndex = packet->stream_index;
                    // The sound track gets no separate time base; the packet carries it.
                    packet->time_base = stream->time_base;
                    m_sound->Packet(stream->codecpar, packet);
                }
                // Freed straight after the sound track has seen it, so m_sound must take what it
                // needs during the call.
                av_packet_free(&packet);
            }
        }
        m_sound->End();
        // A stream that ended or was lost leaves an event for the presenter; any other result,
        // such as a cancel, stops the queue without one.
        if (result == CStreamReader::kEnd) m_queue->Finish(RVPLAYER_EVENT_ENDED, 0);
        else if (result == CStreamReader::kLost)
            m_queue->Finish(RVPLAYER_EVENT_LOST, reader.Error() ? reader.Error() : kPlayerStreamLost);
        else m_queue->Stop();
    }
    // Destroying a std::thread that is still joinable terminates the process, so every path that
    // started it must come through here.
    presenter.join();
    m_sound->Close();
}

void CPlayback::Present() {
    CVideoDecoder decoder;
    IMediaClock& clock = *m_clock;
    // MJPEG cameras have no useful times: their pictures are shown as they come.
    const bool paced = m_address.kind != StreamKind::kProbe;
    // 0 or -1 at the end of the loop means stopped with nothing to report; a positive value is the
    // final event.
    int event = 0;
    for (;;) {
        CPacketQueue::Item item;
        int endEvent = 0, endError = 0;
        const CPacketQueue::Popped popped = m_queue->Pop(&item, &endEvent, &endError);
        if (popped == CPacketQueue::kStopped) break;
        if (popped == CPacketQueue::kFinished) {
            // What the decoder holds back still belongs to a stream that ended well.
            if (endEvent == RVPLAYER_EVENT_ENDED && decoder.IsOpen() && decoder.Send(nullptr) == CVideoDecoder::kOk)
                event = Decode(decoder, clock, paced);
            if (!event) event = endEvent == RVPLAYER_EVENT_LOST ? Lost(endError) : endEvent;
            // A stream that ends before it showed anything was not one.
            if (event == RVPLAYER_EVENT_ENDED && !m_firstDelivered) {
                PlayerLog("%s ended without a picture", m_address.url.c_str());
                event = Lost(kPlayerNotAStream);
            }
            break;
        }
        if (item.opens) {
            // Seconds per tick: with 1/1000 a time of 2500 is 2.5 s, or 2500000 us once multiplied
            // by 1e6.
            m_timeBase = static_cast<double>(item.timeBaseNum) / static_cast<double>(item.timeBaseDen);
            const CVideoDecoder::Result opened = decoder.Open(item.opens);
            avcodec_parameters_free(&item.opens);
            if (opened != CVideoDecoder::kOk) {
                av_packet_free(&item.packet);
                event = Lost(opened == CVideoDecoder::kTooLarge ? kPlayerTooLarge : kPlayerNoDecoder);
                break;
            }
        }
        if (!decoder.IsOpen()) {
            av_packet_free(&item.packet);
            continue;
        }
        // Behind the live edge (a burst after a stall, a slow machine): go to
        // the newest picture that can be decoded on its own.
        int64_t streamNow = 0;
        // The decoding time stands in when a packet has no presentation time.
        const int64_t packetTime = item.packet->pts != AV_NOPTS_VALUE ? item.packet->pts : item.packet->dts;
        // With the clock at 10000000 us, a packet for 9600000 is 400 ms behind and counts as far
        // behind; one for 9800000 does not. A clock without a time yet leaves this false. Unpaced
        // streams try the jump on every packet.
        const bool farBehind = paced
                                   ? packetTime != AV_NOPTS_VALUE && clock.NowUs(&streamNow) &&
                                         streamNow - static_cast<int64_t>(packetTime * m_timeBase * 1e6) > kFarBehindUs
                                   : true;
        // The packet in hand is older than those dropped, so it goes as well. The decoder is
        // flushed because its reference pictures belong to the part skipped, and the next round
        // starts from the keyframe. With nothing dropped, decoding goes on as usual.
        if (farBehind && m_queue->DropToNewestKeyframe() > 0) {
            av_packet_free(&item.packet);
            decoder.Flush();
            continue;
        }
        const CVideoDecoder::Result sent = decoder.Send(item.packet);
        av_packet_free(&item.packet);
        // Only this result ends the playback; after any other one Decode is still asked for
        // pictures.
        if (sent == CVideoDecoder::kTooLarge) {
            event = Lost(kPlayerTooLarge);
            break;
        }
        event = Decode(decoder, clock, paced);
        if (event) break;
    }
    // Whatever ended the presenter ends the reading too.
    m_cancelled.store(true);
    m_queue->Stop();
    if (event == RVPLAYER_EVENT_LOST && m_error.load() == kPlayerTooLarge) {
        PlayerLog("%s: pictures over %dx%d are refused", m_address.url.c_str(), kMaxPictureSide, kMaxPictureSide);
    }
    if (event > 0) {
        // Set before the callback runs, so that a callback asking for the state gets the final
        // one.
        m_state.store(event == RVPLAYER_EVENT_ENDED ? kEnded : kLost);
        m_gate->Call(&m_run, true,
                     [event](IRVPlayerCallback* callback, unsigned) { callback->OnPlayerEvent(event, 0, 0, 0); });
    } else if (m_state.load() <= kPlaying) {
        m_state.store(kEnded);
    }
}

// Takes every picture the decoder has ready and shows each at its time.
// Answers 0 to go on, a final event, or -1 when stopped.
int CPlayback::Decode(CVideoDecoder& decoder, IMediaClock& clock, bool paced) {
    for (;;) {
        // One packet may give no picture or several, so this asks until the decoder has none
        // ready. A broken one also answers 0, and the playback goes on with the next packet.
        const CVideoDecoder::Result received = decoder.Receive();
        if (received == CVideoDecoder::kAgain || received == CVideoDecoder::kBroken) return 0;
        if (received == CVideoDecoder::kTooLarge) return Lost(kPlayerTooLarge);
        const int64_t time = decoder.FrameTime();
        bool show = true;
        if (!paced || time == AV_NOPTS_VALUE) {
            // Unpaced pictures are shown only when no newer packet waits; a paced picture without
            // a time is shown at once.
            show = paced || m_queue->Waiting() == 0;
        } else {
            const int64_t pictureUs = static_cast<int64_t>(time * m_timeBase * 1e6);
            int64_t nowUs = 0;
            // No time is set yet, so this picture starts the clock and is shown now.
            if (!clock.NowUs(&nowUs)) {
                clock.Follow(pictureUs);
            } else {
                // Positive is early, negative late. 40000 sleeps 40 ms; 2500000 is taken as a jump
                // and moves the clock; -40000 is shown at once; -150000 is skipped if packets
                // wait.
                const int64_t waitUs = pictureUs - nowUs;
                if (waitUs > kLongestWaitUs) {
                    clock.Follow(pictureUs);
                } else if (waitUs > 0) {
                    // False means the queue was stopped during the wait.
                    if (!m_queue->Sleep(waitUs)) return -1;
                } else if (waitUs < -kLateUs) {
                    // Newer packets wait: this one is history. Otherwise it is the
                    // newest there is, and the live edge has moved.
                    if (m_queue->Waiting() > 0) show = false;
                    else clock.Follow(pictureUs);
                }
            }
        }
        // Show also fails when the conversion fails or the gate delivers nothing; only a cancel
        // ends the playback.
        if (show && !Show(decoder)) return m_cancelled ? -1 : 0;
    }
}

bool CPlayback::Show(CVideoDecoder& decoder) {
    if (m_cancelled || !decoder.Convert(&m_picture)) return false;
    const int width = decoder.Frame()->width;
    const int height = decoder.Frame()->height;
    // Size and state are stored before the gate is called, so a callback that queries the player
    // sees those of this picture.
    m_width.store(width);
    m_height.store(height);
    m_state.store(kPlaying);
    const bool delivered = m_gate->Call(&m_run, false, [&](IRVPlayerCallback* callback, unsigned generation) {
        // A new size, or a callback that has not been told the size yet.
        if (width != m_sentWidth || height != m_sentHeight || generation != m_sentGeneration) {
            const int size[2] = {width, height};
            callback->OnVideoSize(size);
            m_sentWidth = width;
            m_sentHeight = height;
            m_sentGeneration = generation;
        }
        // This is the presenter's own buffer, filled again for the next picture, so the data holds
        // only during the call.
        callback->OnVideoFrame(m_picture.data(), static_cast<int>(m_picture.size()));
    });
    if (!delivered) return false;
    // Counts delivered pictures only, not those decoded and skipped.
    ++m_frames;
    if (!m_firstDelivered) {
        m_firstDelivered = true;
        m_gate->Call(&m_run, false, [](IRVPlayerCallback* callback, unsigned) {
            callback->OnPlayerEvent(RVPLAYER_EVENT_FIRST_FRAME, 0, 0, 0);
        });
    }
    return true;
}
