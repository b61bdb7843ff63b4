#include "AudioFormat.h"

#include <mmreg.h>

namespace {

// The two sub-formats of WAVE_FORMAT_EXTENSIBLE the output plays, spelled out so
// that no GUID library has to be linked.
const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID kSubtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

}  // namespace

bool AudioFormatFromWave(const WAVEFORMATEX* wave, CAudioFormat* format) {
    if (!wave || wave->nChannels == 0 || wave->nSamplesPerSec == 0 || wave->nBlockAlign == 0) return false;
    bool isFloat = false;
    int bits = wave->wBitsPerSample;
    if (wave->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        isFloat = true;
    } else if (wave->wFormatTag == WAVE_FORMAT_EXTENSIBLE && wave->cbSize >= 22) {
        const WAVEFORMATEXTENSIBLE* extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(wave);
        if (IsEqualGUID(extensible->SubFormat, kSubtypeFloat)) {
            isFloat = true;
        } else if (!IsEqualGUID(extensible->SubFormat, kSubtypePcm)) {
            return false;
        }
        // The container decides the layout; fewer valid bits are still stored in it.
    } else if (wave->wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
    if (wave->nBlockAlign != wave->nChannels * (bits / 8)) return false;
    format->sampleRate = static_cast<int>(wave->nSamplesPerSec);
    format->channels = wave->nChannels;
    format->bitsPerSample = bits;
    format->frameBytes = wave->nBlockAlign;
    format->isFloat = isFloat;
    return true;
}
