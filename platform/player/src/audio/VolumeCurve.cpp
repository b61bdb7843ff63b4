/*
 * A volume becomes a gain by a square law, and ApplyGain multiplies PCM by it in place, in the
 * arithmetic the sample layout needs. Full gain and silence are settled first, so the scaling
 * loops see gains strictly between 0 and 1 and their integer results cannot overflow.
 */
#include "VolumeCurve.h"

#include <cstring>

int ClampVolume(int volume) { return volume < 0 ? 0 : (volume > 100 ? 100 : volume); }

float VolumeGain(int volume) {
    const float linear = static_cast<float>(ClampVolume(volume)) / 100.0f;
    return linear * linear;
}

namespace {

template <typename T>
void ScaleIntegers(BYTE* data, size_t samples, float gain) {
    T* sample = reinterpret_cast<T*>(data);
    // Double holds a 32-bit sample exactly, which float could not; the cast back rounds toward
    // zero.
    for (size_t i = 0; i < samples; ++i) sample[i] = static_cast<T>(static_cast<double>(sample[i]) * gain);
}

void ScaleSilence(BYTE* data, UINT32 frames, const CAudioFormat& format) {
    // Unsigned 8-bit PCM is silent at its middle value, everything else at zero.
    memset(data, format.bitsPerSample == 8 ? 0x80 : 0, static_cast<size_t>(frames) * format.frameBytes);
}

}  // namespace

void ApplyGain(BYTE* data, UINT32 frames, const CAudioFormat& format, float gain) {
    if (gain >= 1.0f || frames == 0) return;
    if (gain <= 0.0f) {
        ScaleSilence(data, frames, format);
        return;
    }
    const size_t samples = static_cast<size_t>(frames) * format.channels;
    // Tested before the bit depth, since float samples are 32 bits wide too and would otherwise be
    // scaled as integers.
    if (format.isFloat) {
        float* sample = reinterpret_cast<float*>(data);
        for (size_t i = 0; i < samples; ++i) sample[i] *= gain;
        return;
    }
    switch (format.bitsPerSample) {
    case 8:
        for (size_t i = 0; i < samples; ++i) {
            // Scaled around the midpoint 128: a sample of 28 at gain 0.25 is -100, becomes -25 and
            // is stored as 103.
            data[i] = static_cast<BYTE>(128 + static_cast<int>((static_cast<int>(data[i]) - 128) * gain));
        }
        break;
    case 16: ScaleIntegers<INT16>(data, samples, gain); break;
    case 32: ScaleIntegers<INT32>(data, samples, gain); break;
    case 24:
        for (size_t i = 0; i < samples; ++i) {
            BYTE* p = data + i * 3;
            // The three little-endian bytes are put at the top of the word so that the shift down
            // by 8 carries the sign: FF FF FF becomes -1, not 16777215.
            INT32 value = static_cast<INT32>(static_cast<UINT32>(p[0]) << 8 | static_cast<UINT32>(p[1]) << 16 |
                                             static_cast<UINT32>(p[2]) << 24) >>
                          8;
            value = static_cast<INT32>(static_cast<double>(value) * gain);
            p[0] = static_cast<BYTE>(value);
            p[1] = static_cast<BYTE>(value >> 8);
            p[2] = static_cast<BYTE>(value >> 16);
        }
        break;
    default: break;
    }
}
