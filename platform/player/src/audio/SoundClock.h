// The clock a presenter shows pictures by when the stream has sound: the
// stream time of the sample being heard, read from the output. When the sound
// stops being heard (it ran dry, or the stream has none) for longer than
// kHoldMs, the clock runs on with the wall clock from the last time it knew,
// or from the time the presenter last followed, so pictures never wait for
// sound that does not come. While the sound plays, the presenter's Follow is
// ignored: the pictures follow the sound, not the other way round.
//
// Not locked: one thread at a time (the playback's clock guards it); the
// output may be used by others.
#pragma once

#include "AudioOutput.h"

class CSoundClock {
public:
    // A short gap in the sound holds the pictures; a longer one lets them go on.
    static const DWORD kHoldMs = 200;

    explicit CSoundClock(CAudioOutput* output) : m_output(output) {}

    // The stream time to show now; false while neither the sound nor the
    // presenter has told one.
    bool NowUs(LONGLONG* streamUs);
    // The presenter shows streamUs now because it is the newest there is.
    void Follow(LONGLONG streamUs);

private:
    bool SoundRecent(LONGLONG nowUs) const;

    CAudioOutput* m_output;
    bool m_heard = false;
    LONGLONG m_heardAtUs = 0;  // wall time the sound was last heard advancing
    bool m_anchored = false;
    bool m_anchorFromSound = false;  // the anchor is the last sound heard, not a Follow
    LONGLONG m_anchorStreamUs = 0;
    LONGLONG m_anchorWallUs = 0;
};
