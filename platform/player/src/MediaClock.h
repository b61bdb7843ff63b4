// The clock the presenter shows pictures by. Touched by the presenter thread
// only. The wall clock below keeps pictures at the live edge; a clock driven by
// the sound output can take its place, so that pictures follow the sound.
#pragma once

#include <cstdint>

class IMediaClock {
public:
    virtual ~IMediaClock() = default;
    // The stream time being shown or heard now, in microseconds; false while the
    // clock does not know it yet.
    virtual bool NowUs(int64_t* streamUs) = 0;
    // The presenter is showing stream time `streamUs` now because it is the
    // newest there is (the first picture, or the live edge moved). A clock driven
    // by something else may ignore it.
    virtual void Follow(int64_t streamUs) = 0;
};

// Stream time runs with the wall clock from the moment it was last followed.
class CWallClock final : public IMediaClock {
public:
    bool NowUs(int64_t* streamUs) override;
    void Follow(int64_t streamUs) override;

private:
    bool m_anchored = false;
    int64_t m_anchorStreamUs = 0;
    int64_t m_anchorWallUs = 0;
};

// A monotonic wall clock in microseconds.
int64_t WallClockUs();
