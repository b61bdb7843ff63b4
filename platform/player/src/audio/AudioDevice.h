// One opened output device, driven by the output's thread only (every call of
// a device comes from that thread). The output keeps at most a short lead of
// audio queued in the device, so that volume, mute and flushes are heard soon.
#pragma once

#include "AudioFormat.h"

#include <string>

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;

    virtual const CAudioFormat& Format() const = 0;
    // Signalled when the device has taken data; null when the device must be polled.
    virtual HANDLE WakeEvent() const = 0;
    // A name for log lines.
    virtual const std::wstring& Name() const = 0;

    // Frames the device accepts now, at most maxFrames; -1 when the device is gone.
    virtual int Writable(UINT32 maxFrames) = 0;
    // Room for frames (no more than Writable answered), then handed to the device
    // by Commit with the count actually filled. Null or false: the device is gone.
    virtual BYTE* Lock(UINT32 frames) = 0;
    virtual bool Commit(UINT32 frames) = 0;
    // Frames of what was committed that have been played so far; false when gone.
    virtual bool Played(UINT64* frames) = 0;
};

// How far ahead of the sound being heard the output keeps a device filled:
// what a late wake of the output's thread may cost before the sound breaks up,
// and about how long a change of volume takes to be heard.
const DWORD kDeviceLeadMs = 100;
