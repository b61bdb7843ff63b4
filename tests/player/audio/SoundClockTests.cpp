// The presenter's clock over an output without a device, which plays silently
// at the pace of the wall clock: it follows the sound while there is sound,
// the presenter when there is none, and the wall clock once the sound stops.
#include "SoundTestSupport.h"

#include "audio/SoundClock.h"

using namespace sound_testing;

namespace {

const double kSlackUs = 30000;

TEST(SoundClockTest, FollowsTheSoundAndIgnoresThePresenterWhileItPlays) {
    CAudioOutput output(nullptr, nullptr);
    ASSERT_TRUE(output.Start(5000));
    CToneFeeder feeder(&output);
    CSoundClock clock(&output);
    Sleep(500);
    clock.Follow(600 * 1000000LL);
    for (int i = 0; i < 10; ++i) {
        LONGLONG shown = 0;
        ASSERT_TRUE(clock.NowUs(&shown));
        EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(output.Clock().streamUs), kSlackUs);
        Sleep(20);
    }
}

TEST(SoundClockTest, WithoutSoundRunsOnTheWallClockFromWhereThePresenterIs) {
    CAudioOutput output(nullptr, nullptr);
    ASSERT_TRUE(output.Start(5000));
    CSoundClock clock(&output);
    LONGLONG shown = 0;
    EXPECT_FALSE(clock.NowUs(&shown));
    const LONGLONG from = WallMicroseconds();
    clock.Follow(5000000);
    Sleep(300);
    ASSERT_TRUE(clock.NowUs(&shown));
    EXPECT_NEAR(static_cast<double>(shown), 5000000.0 + static_cast<double>(WallMicroseconds() - from), kSlackUs);
}

// A gap shorter than the hold keeps the pictures where the sound stopped; then
// the wall clock takes over from there, and the presenter may move it again.
TEST(SoundClockTest, HoldsBrieflyWhenTheSoundStopsThenRunsOn) {
    CAudioOutput output(nullptr, nullptr);
    ASSERT_TRUE(output.Start(5000));
    CSoundClock clock(&output);
    LONGLONG shown = 0;
    {
        CToneFeeder feeder(&output);
        Sleep(300);
        ASSERT_TRUE(clock.NowUs(&shown));
    }
    // The queue plays out, then the sound stops.
    AudioClockReading sound;
    for (int i = 0; i < 300; ++i) {
        sound = output.Clock();
        ASSERT_TRUE(clock.NowUs(&shown));
        if (!sound.advancing) break;
        Sleep(5);
    }
    ASSERT_FALSE(sound.advancing);
    const LONGLONG stoppedAt = WallMicroseconds();
    EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(sound.streamUs), kSlackUs);
    Sleep(CSoundClock::kHoldMs / 2);
    ASSERT_TRUE(clock.NowUs(&shown));
    EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(sound.streamUs), kSlackUs) << "held";

    Sleep(600);
    ASSERT_TRUE(clock.NowUs(&shown));
    const double ranUs = static_cast<double>(WallMicroseconds() - stoppedAt) - CSoundClock::kHoldMs * 1000.0;
    EXPECT_NEAR(static_cast<double>(shown - sound.streamUs), ranUs, kSlackUs) << "runs on after the hold";

    clock.Follow(100 * 1000000LL);
    ASSERT_TRUE(clock.NowUs(&shown));
    EXPECT_NEAR(static_cast<double>(shown), 100e6, kSlackUs);
}

}  // namespace
