// One playback of one address, on threads of its own:
//  - the playback (reading) thread opens the stream, reads its packets, hands
//    the video packets to the queue and the sound's to the sound track;
//  - the presenter thread decodes the video, keeps it at the live edge by the
//    playback's clock (dropping to the newest decodable picture when it falls
//    behind), converts each picture shown straight into the callback's layout
//    and hands it through the callback gate, then the final event;
//  - the sound thread (SoundTrack.h) decodes the sound into the playback's
//    output (CAudioOutput, with its own thread), which it starts with the
//    first sound; the clock follows the sound heard from then on, the wall
//    clock before (and for a stream without sound). It tells the callback the
//    format played (slot 4) through the gate, when it changes.
// The reading thread holds the playback and a reference on the library, joins
// the presenter and closes the sound at its end, so all may outlive the player
// that started them; a cancelled playback ends at once (FFmpeg's waits check
// the cancel flag, the sound is stopped without waiting).
#pragma once

#include "CallbackGate.h"
#include "StreamAddress.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CAudioOutput;
class CPacketQueue;
class CPlaybackClock;
class CSoundTrack;
class CVideoDecoder;
class IMediaClock;
struct CAudioFormat;

class CPlayback {
public:
    enum State { kConnecting = 1, kPlaying = 2, kEnded = 3, kLost = 4 };

    CPlayback(const StreamAddress& address, std::shared_ptr<CCallbackGate> gate, DWORD stallTimeoutMs);
    ~CPlayback();
    CPlayback(const CPlayback&) = delete;
    CPlayback& operator=(const CPlayback&) = delete;

    // Starts the reading thread; false when it cannot be created.
    static bool Start(const std::shared_ptr<CPlayback>& playback);

    // No callback for this playback begins after this returns. True when the
    // playback was still live, so that ending it is the caller's event to report.
    bool Cancel();

    // Volume 0-100 and mute of the sound, from now on; any thread.
    void SetVolume(int volume);
    void SetMute(bool mute);

    int State() const { return m_state.load(); }
    int Error() const { return m_error.load(); }
    int Width() const { return m_width.load(); }
    int Height() const { return m_height.load(); }
    DWORD Frames() const { return m_frames.load(); }

private:
    static DWORD WINAPI ThreadMain(void* parameter);
    void Read();                                                         // the reading thread
    void Present();                                                      // the presenter thread
    int Decode(CVideoDecoder& decoder, IMediaClock& clock, bool paced);  // 0 or a final event
    bool Show(CVideoDecoder& decoder);
    int Lost(int error);
    void TellSoundFormat(const CAudioFormat& format);  // the sound thread

    const StreamAddress m_address;
    const std::shared_ptr<CCallbackGate> m_gate;
    const DWORD m_stallTimeoutMs;
    const std::unique_ptr<CPacketQueue> m_queue;
    const std::unique_ptr<CAudioOutput> m_output;
    const std::unique_ptr<CPlaybackClock> m_clock;
    const std::unique_ptr<CSoundTrack> m_sound;
    CCallbackGate::Run m_run;  // touched only by the gate
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_state{kConnecting};
    std::atomic<int> m_error{0};
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<DWORD> m_frames{0};

    // Used by the presenter thread only.
    std::vector<uint8_t> m_picture;
    double m_timeBase = 0;  // seconds per tick of the video stream's times
    int m_sentWidth = 0;
    int m_sentHeight = 0;
    unsigned m_sentGeneration = 0;
    bool m_firstDelivered = false;

    // Used by the sound thread only: what the callback was told last.
    int m_toldFormat[4] = {0, 0, 0, 0};
    unsigned m_toldGeneration = 0;
    bool m_toldAny = false;
};
