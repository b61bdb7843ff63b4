// The player's sound: PCM played on the default output device from a thread of
// its own, with a clock that tells the stream time of the sample being heard.
//
// Devices. WASAPI in shared mode on the default render endpoint; the wave
// mapper (waveOut) where WASAPI is missing. The PCM must be in the device's
// mix format, which GetFormat reports: the caller resamples to it. With no
// device at all the output runs silently at the pace of the wall clock (the
// clock keeps going, one log line says there is no sound) and looks for a
// device again every few seconds. When the default device changes the output
// follows it; when the device is lost with no other one, it goes on silently
// with one log line. Following a device whose mix format differs raises the
// format generation: the caller reads the new format and resamples to it.
//
// Volume and mute (see VolumeCurve.h for the curve) apply to what the thread
// hands the device from then on; the device is kept only kDeviceLeadMs ahead,
// so a change is heard within about that time.
//
// Threads. Every operation may be called from any thread, and none waits for
// the device: Write copies into a queue and answers at once, WaitForSpace
// waits at most as long as it is told. Close (and the destructor) ends the
// thread, waiting at most kCloseWaitMs for it; a thread stuck in a driver is
// left to end on its own and takes nothing of the caller with it. The log
// function is called on the output's thread and must be safe there; it gets
// bare lines ("no audio output device (...); playing without sound"), the
// logger adds whose they are.
#pragma once

#include "AudioFormat.h"
#include "PlayedClock.h"

#include <memory>

class CAudioOutput {
public:
    enum Backend {
        kBackendDefault,  // WASAPI, or waveOut where it is missing
        kBackendWaveOut,  // the wave mapper only
    };
    typedef void (*LogFunction)(void* context, const wchar_t* line);

    // The longest Close waits for the thread.
    static const DWORD kCloseWaitMs = 500;
    // How much PCM the queue holds ahead of the device.
    static const DWORD kQueueMs = 1000;

    CAudioOutput(LogFunction log, void* logContext, Backend backend = kBackendDefault);
    ~CAudioOutput();
    CAudioOutput(const CAudioOutput&) = delete;
    CAudioOutput& operator=(const CAudioOutput&) = delete;

    // Starts the thread and waits up to waitMs for it to open a device (or to
    // find there is none), so that GetFormat answers. False when the thread
    // cannot be started; the output then takes nothing.
    bool Start(DWORD waitMs);
    // Asks the thread to end and returns at once: the device is let go within
    // a few milliseconds, Write takes nothing more and WaitForSpace stops
    // waiting. For a stop that must not wait (the player's StopPlay); Close
    // follows later, on the thread that owns the output.
    void Stop();
    void Close();

    // The format the output plays now, and its generation (0: not known yet).
    unsigned GetFormat(CAudioFormat* format);
    // False while the output plays silently for want of a device.
    bool HasDevice();

    // Queues frames in the format of generation, streamUs being the stream time
    // of the first one. Answers the frames taken (fewer when the queue is
    // full), or -1 when generation is not the current one (nothing is taken).
    int Write(const void* pcm, UINT32 frames, unsigned generation, LONGLONG streamUs);
    // Waits until frames fit in the queue, at most timeoutMs; false on time-out
    // or when the output is closed.
    bool WaitForSpace(UINT32 frames, DWORD timeoutMs);
    UINT32 QueuedFrames();
    // Drops what is queued and not yet in the device (a jump in the stream).
    void Flush();

    void SetVolume(int volume);  // 0-100, clamped
    int GetVolume();
    void SetMute(bool mute);
    bool IsMute();

    // The stream time of the sample being heard now.
    AudioClockReading Clock();

    // What the callers and the output's thread share; defined in AudioOutput.cpp.
    struct Shared;

private:
    static DWORD WINAPI ThreadMain(void* parameter);

    std::shared_ptr<Shared> m_shared;
    HANDLE m_thread = nullptr;
};

// A monotonic wall clock in microseconds.
LONGLONG WallMicroseconds();
