// The sound of one playback, kept apart from its pictures. The reading thread
// hands it the packets of the stream's first sound stream (Packet, End) and
// never waits for it. The sound thread, its own, started with the first
// packet: starts the playback's output, decodes the packets (CAudioDecoder),
// drops those the playback's clock says come too late (after a stall or a
// burst, as the presenter drops late pictures, so that both stay at the live
// edge) and writes the PCM into the output, which plays it on the output's own
// thread. Waiting for room in the output is the sound thread's alone.
//
// Stop, from any thread, silences the sound at once and never waits (the
// player's StopPlay); Close, on the reading thread at its end, also ends the
// sound thread and the output.
#pragma once

#include "AudioSink.h"
#include "PacketQueue.h"
#include "audio/AudioFormat.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class CAudioOutput;
class CPlaybackClock;

class CSoundTrack final : public IAudioSink {
public:
    // Called on the sound thread with the format of the sound about to be
    // written, before every run of it.
    typedef std::function<void(const CAudioFormat& format)> FormatFunction;

    // How long the sound thread waits for the output to find its device.
    static const DWORD kOpenWaitMs = 3000;

    CSoundTrack(CAudioOutput* output, CPlaybackClock* clock, FormatFunction playing);
    ~CSoundTrack() override;
    CSoundTrack(const CSoundTrack&) = delete;
    CSoundTrack& operator=(const CSoundTrack&) = delete;

    // The reading thread. The packet's time_base must be set.
    void Packet(const AVCodecParameters* parameters, const AVPacket* packet) override;
    void End() override;
    void Close();

    // Any thread.
    void Stop();

private:
    void Run();  // the sound thread
    bool Late(const AVPacket* packet);
    void Write(const void* pcm, UINT32 frames, LONGLONG streamUs, const CAudioFormat& format, unsigned generation);

    CAudioOutput* const m_output;
    CPlaybackClock* const m_clock;
    const FormatFunction m_playing;
    CPacketQueue m_queue;
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
    // The sound thread's: a run of late packets being dropped.
    bool m_dropping = false;
    int64_t m_droppedFromUs = 0;
    // The reading thread's.
    bool m_started = false;
    bool m_noThread = false;
    int m_codecId = -1;
};
