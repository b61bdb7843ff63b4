// The device used when there is no sound card or the device was lost: it plays
// nothing, but takes data at the pace of the wall clock, so the caller's
// pipeline and the clock of the output go on as with a device.
#pragma once

#include "AudioDevice.h"

#include <vector>

class CSilentDevice final : public IAudioDevice {
public:
    // A format of the output's (AudioFormatFromWave accepts it). Throws
    // std::bad_alloc when there is no memory for it.
    explicit CSilentDevice(const CAudioFormat& format);

    const CAudioFormat& Format() const override { return m_format; }
    HANDLE WakeEvent() const override { return nullptr; }
    const std::wstring& Name() const override { return m_name; }
    int Writable(UINT32 maxFrames) override;
    BYTE* Lock(UINT32 frames) override;
    bool Commit(UINT32 frames) override;
    bool Played(UINT64* frames) override;

    // 48 kHz stereo float, the common mix format, when no device ever told one.
    static CAudioFormat DefaultFormat();

private:
    UINT64 ElapsedFrames();

    CAudioFormat m_format;
    std::wstring m_name = L"no device";
    LARGE_INTEGER m_frequency{};
    LARGE_INTEGER m_start{};
    bool m_started = false;
    UINT64 m_committed = 0;
    UINT64 m_startFrame = 0;      // committed frames when the clock (re)started after running dry
    std::vector<BYTE> m_scratch;  // where the frames are put, a lead's worth
};
