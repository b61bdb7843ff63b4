// The PCM layout the output plays: what the device mixes in (shared mode) and
// therefore what the caller must resample to. Interleaved frames, channels in
// the device's order.
#pragma once

#include <windows.h>
#include <mmreg.h>

struct CAudioFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;  // per sample of one channel, as stored
    int frameBytes = 0;     // bytes of one frame of all channels
    bool isFloat = false;   // 32-bit IEEE float; otherwise signed integer (unsigned for 8 bits)

    bool IsValid() const { return sampleRate > 0 && channels > 0 && frameBytes > 0; }
    bool operator==(const CAudioFormat& other) const {
        return sampleRate == other.sampleRate && channels == other.channels && bitsPerSample == other.bitsPerSample &&
               frameBytes == other.frameBytes && isFloat == other.isFloat;
    }
    bool operator!=(const CAudioFormat& other) const { return !(*this == other); }
};

// The format a WAVEFORMATEX (plain or extensible) describes; false for a layout
// the output cannot scale (anything but 8/16/24/32-bit integers and 32-bit float).
bool AudioFormatFromWave(const WAVEFORMATEX* wave, CAudioFormat* format);
