// How SetVolume's 0-100 maps to loudness, and the scaling of PCM by it.
//
// The curve: amplitude gain = (volume / 100)^2. 100 plays the stream as it
// is, 50 plays it at a quarter of the amplitude (20 * log10(0.25) = -12.04 dB),
// 10 at -40 dB, 0 is silence. A square law follows perceived loudness far
// better than a straight line, which leaves the lower half of the slider
// nearly as loud as the top. Mute is a gain of 0 whatever the volume.
#pragma once

#include "AudioFormat.h"

// The gain of a volume; values outside 0-100 are clamped.
float VolumeGain(int volume);
// The volume given to a player clamped to 0-100.
int ClampVolume(int volume);

// Scales frames in place by gain (0..1), for any format AudioFormatFromWave
// accepts. A gain of 1 leaves the data untouched; 0 writes silence.
void ApplyGain(BYTE* data, UINT32 frames, const CAudioFormat& format, float gain);
