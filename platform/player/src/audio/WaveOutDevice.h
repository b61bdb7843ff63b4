// The wave mapper (waveOut), for systems without WASAPI: 16-bit stereo PCM at
// 48 kHz, which every mapper converts for its device, in a ring of short
// buffers that signal an event as each one is played.
#pragma once

#include "AudioDevice.h"

#include <memory>
#include <mmsystem.h>

class CWaveOutDevice final : public IAudioDevice {
public:
    ~CWaveOutDevice() override;

    // On failure *device stays empty and the answer is waveOutOpen's
    // (MMSYSERR_BADDEVICEID when there is no output device).
    static MMRESULT Open(std::unique_ptr<CWaveOutDevice>* device);

    const CAudioFormat& Format() const override { return m_format; }
    HANDLE WakeEvent() const override { return m_event; }
    const std::wstring& Name() const override { return m_name; }
    int Writable(UINT32 maxFrames) override;
    BYTE* Lock(UINT32 frames) override;
    bool Commit(UINT32 frames) override;
    bool Played(UINT64* frames) override;

private:
    static const int kBuffers = 16;  // more than the lead needs, so the lead decides
    static const UINT32 kBufferMs = 10;

    CWaveOutDevice() = default;
    void Reclaim();

    CAudioFormat m_format;
    std::wstring m_name = L"wave mapper";
    HWAVEOUT m_wave = nullptr;
    HANDLE m_event = nullptr;
    WAVEHDR m_headers[kBuffers] = {};
    BYTE* m_memory = nullptr;
    UINT32 m_bufferFrames = 0;
    int m_next = 0;    // the buffer filled next, once it is free
    int m_queued = 0;  // buffers handed to the device and not yet done
    UINT64 m_committed = 0;
    UINT64 m_done = 0;          // frames of the buffers the device has finished
    UINT64 m_positionBase = 0;  // unwrapping of the device's 32-bit sample position
    DWORD m_lastPosition = 0;
    bool m_lost = false;
};
