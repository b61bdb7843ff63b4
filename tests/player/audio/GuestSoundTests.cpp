// The guest's voice through the whole player: his phone (Debian's ffmpeg,
// through nginx by RTMP) played by the library loaded as the plug-in loads it.
// With a device (with-null-sink): the tone at the volume set, nothing while
// muted, the click heard with the flash shown, the volume kept for the next
// playback, the format told, and stopping that does not wait for the sound.
// Without one: the picture plays and one log line says there is no sound.
#include "GuestSound.h"

#include "PlayerLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

using namespace guest_sound;
using namespace sound_testing;
using player_testing::CPlayer;
using player_testing::PlayerLibrary;

namespace {

// What the curve gives for 50: (50/100)^2 in amplitude.
const double kHalfVolumeDb = 20.0 * std::log10(0.25);
class GuestSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlayerLibrary::Get().Usable()) << "VelaroPlugin\\RVPlayer.dll or its exports missing";
        setLogSink = reinterpret_cast<PFN_RVPlayerControl_SetLogSink>(
            reinterpret_cast<void*>(GetProcAddress(PlayerLibrary::Get().module, "RVPlayerControl_SetLogSink")));
        ASSERT_TRUE(setLogSink);
        setLogSink(&CPlayerLog::Sink);
        std::string error;
        ASSERT_TRUE(phone.Start(&error)) << error;
        ASSERT_TRUE(player);
        player->SetCallback(&callback);
    }
    void TearDown() override {
        player.End();
        if (setLogSink) setLogSink(nullptr);
    }

    // Ends the player as the plug-in does: no step waits for the sound.
    void ExpectEndsAtOnce() {
        IRVPlayer* raw = player.Release();
        double at = NowMs();
        raw->StopPlay();
        EXPECT_LT(NowMs() - at, 100.0) << "StopPlay";
        at = NowMs();
        raw->SetCallback(nullptr);
        EXPECT_LT(NowMs() - at, 100.0) << "SetCallback(null)";
        at = NowMs();
        PlayerLibrary::Get().pure(raw);
        EXPECT_LT(NowMs() - at, 100.0) << "PurePlayerInstance";
    }

    PFN_RVPlayerControl_SetLogSink setLogSink = nullptr;
    CPhone phone{"guest-tone"};
    CFlashCallback callback;
    CPlayer player;
};

TEST_F(GuestSoundTest, ToneAtTheVolumeSetNothingWhenMutedAndTheClickWithTheFlash) {
    CRecording recording("velaro_a");
    ASSERT_TRUE(recording.Exists()) << "run through tests/player/audio/with-null-sink";
    CHeardClock heard(recording);
    const int dry = SinkUnderruns();
    ASSERT_TRUE(player->Play(phone.Url().c_str(), 2));
    ASSERT_TRUE(callback.WaitForFrames(30, 15000)) << CPlayerLog::Text();
    // After the first second the sound and the pictures are in step.
    const double settled = callback.FirstPictureMs() + 1000;
    Sleep(1500);

    const LONGLONG from = recording.Mark();
    Sleep(6500);
    const LONGLONG to = recording.Mark();
    const std::vector<INT16> full = recording.Samples(from, to);
    EXPECT_GT(ToneShare(full), 0.5) << "the recording is not the guest's tone";
    std::vector<double> flashes;
    for (double flash : callback.Flashes())
        if (flash > settled) flashes.push_back(flash);
    const std::vector<double> offsets = Offsets(flashes, FindClicks(recording, heard, from, to));
    EXPECT_GE(flashes.size(), 3u);
    EXPECT_GE(offsets.size(), 3u) << "flashes shown without a click heard";
    ExpectInStepUnlessItRanDry(offsets, RanDrySince(dry));

    player->SetVolume(50);
    EXPECT_EQ(player->GetVolume(), 50);
    Sleep(300);
    const std::vector<INT16> half = recording.Listen(2000);
    EXPECT_NEAR(Decibels(BlockLevel(half) / BlockLevel(full)), kHalfVolumeDb, 1.0);

    player->SetMute(true);
    EXPECT_TRUE(player->IsMute());
    Sleep(300);
    const size_t framesBefore = callback.Frames();
    const std::vector<INT16> muted = recording.Listen(2000);
    EXPECT_LT(Rms(muted), 1e-4) << "sound while muted";
    EXPECT_GT(callback.Frames(), framesBefore + 30) << "the picture stopped with the sound";

    // The next playback keeps what was set: volume 50, and unmuted again.
    player->SetMute(false);
    player->StopPlay();
    ASSERT_TRUE(player->Play(phone.Url().c_str(), 2));
    Sleep(2500);
    EXPECT_EQ(player->GetVolume(), 50);
    EXPECT_FALSE(player->IsMute());
    const std::vector<INT16> again = recording.Listen(2000);
    EXPECT_NEAR(Decibels(BlockLevel(again) / BlockLevel(full)), kHalfVolumeDb, 1.0);

    // Slot 4: the format played, as the null sink mixes (44.1 kHz), once per playback.
    const std::vector<CFlashCallback::Format> formats = callback.Formats();
    ASSERT_EQ(formats.size(), 2u);
    for (const CFlashCallback::Format& format : formats) {
        EXPECT_EQ(format.sampleRate, 44100);
        EXPECT_GE(format.channels, 1);
        EXPECT_EQ(format.frameBytes, format.channels * format.bits / 8);
    }
    EXPECT_EQ(CPlayerLog::Count("no audio output device"), 0u) << CPlayerLog::Text();

    // Ending while the sound plays waits for nothing.
    ExpectEndsAtOnce();
    Sleep(300);
    EXPECT_LT(Rms(recording.Listen(500)), 1e-4) << "sound after the player was freed";
}

// The phone stalls for 900 ms, then sends what it owes at once: the sound and
// the pictures stay in step through it. How far behind live they end up (the
// backlog dropped: about +300 ms here, +827 ms when it was played) is a
// figure, printed here and by player_av_bench: on a loaded machine it reached
// +728 ms with the backlog dropped, so it is no check of this test.
TEST_F(GuestSoundTest, InStepAfterAStallAndItsBurst) {
    CRecording recording("velaro_a");
    ASSERT_TRUE(recording.Exists()) << "run through tests/player/audio/with-null-sink";
    CHeardClock heard(recording);
    const int dry = SinkUnderruns();
    ASSERT_TRUE(player->Play(phone.Url().c_str(), 2));
    ASSERT_TRUE(callback.WaitForFrames(30, 15000)) << CPlayerLog::Text();
    Sleep(1000);
    const double before = NowMs();
    Sleep(4500);
    const double stalled = NowMs();
    // The stall itself runs the stream dry; only other times count.
    const int dryBeforeTheStall = RanDrySince(dry);
    ASSERT_TRUE(phone.Pause(true));
    Sleep(900);
    ASSERT_TRUE(phone.Pause(false));
    Sleep(1000);
    const double from = NowMs();
    const int dryAfter = SinkUnderruns();
    const LONGLONG fromBytes = recording.Mark();
    // Three flashes, as in the steady test: with two, the median is their mean
    // and one late picture on a starved machine decides it alone.
    Sleep(6500);
    const double to = NowMs();
    Sleep(300);

    std::vector<double> steady, after;
    for (double flash : callback.Flashes()) {
        if (flash >= before && flash < stalled) steady.push_back(flash);
        if (flash >= from && flash < to) after.push_back(flash);
    }
    ASSERT_GE(steady.size(), 2u);
    ASSERT_GE(after.size(), 2u);
    const double grew = Median(BehindFirst(after, steady.front())) - Median(BehindFirst(steady, steady.front()));
    std::printf("[ figures  ] after the stall the pictures are %.0f ms further behind than before it\n", grew);
    const std::vector<double> offsets = Offsets(after, FindClicks(recording, heard, fromBytes, recording.Mark()));
    EXPECT_GE(after.size(), 3u);
    EXPECT_GE(offsets.size(), 3u) << "flashes shown without a click heard";
    ExpectInStepUnlessItRanDry(offsets, dryBeforeTheStall + RanDrySince(dryAfter));
    EXPECT_EQ(CPlayerLog::Count("lost"), 0u) << CPlayerLog::Text();
}

// The default device changes, then every device goes: the sound follows the
// new default, then goes on silently with one line; the pictures never stop.
TEST_F(GuestSoundTest, DeviceFaultsLeaveThePicturePlaying) {
    CRecording a("velaro_a"), b("velaro_b");
    ASSERT_TRUE(a.Exists() && b.Exists()) << "run through tests/player/audio/with-null-sink";
    std::vector<std::string> modules;
    {
        std::istringstream in(Environment("VELARO_SINK_MODULES"));
        std::string module;
        while (in >> module) modules.push_back(module);
    }
    ASSERT_EQ(modules.size(), 2u);
    ASSERT_TRUE(player->Play(phone.Url().c_str(), 2));
    ASSERT_TRUE(callback.WaitForFrames(30, 15000)) << CPlayerLog::Text();
    Sleep(1000);
    EXPECT_GT(ToneShare(a.Listen(1000)), 0.5);

    ASSERT_EQ(RunShell("pactl set-default-sink velaro_b >/dev/null"), 0);
    Sleep(1000);
    EXPECT_GT(ToneShare(b.Listen(1000)), 0.5) << CPlayerLog::Text();
    // Wine's one PulseAudio endpoint may follow the server's default itself:
    // at most one line either way.
    EXPECT_LE(CPlayerLog::Count("sound: "), 1u) << CPlayerLog::Text();
    const size_t linesBefore = CPlayerLog::Count("sound: ");

    for (const std::string& module : modules) ASSERT_EQ(RunShell("pactl unload-module " + module), 0);
    const double gone = NowMs();
    while (CPlayerLog::Count("playing without sound") == 0 && NowMs() - gone < 5000) Sleep(50);
    EXPECT_EQ(CPlayerLog::Count("playing without sound"), 1u) << CPlayerLog::Text();
    EXPECT_EQ(CPlayerLog::Count("sound: "), linesBefore + 1) << CPlayerLog::Text();
    const size_t from = callback.Frames();
    Sleep(2000);
    EXPECT_GT(callback.Frames() - from, 40u) << "the picture stopped with the device";
    EXPECT_EQ(CPlayerLog::Count("playing without sound"), 1u) << CPlayerLog::Text();

    ExpectEndsAtOnce();
}

// Wine with no sound server has no device at all.
TEST_F(GuestSoundTest, NoDevicePicturePlaysWithOneLogLine) {
    ASSERT_TRUE(player->Play(phone.Url().c_str(), 2));
    ASSERT_TRUE(callback.WaitForFrames(30, 15000)) << CPlayerLog::Text();
    // Pictures keep their pace: the silent output's clock runs with the wall clock.
    const size_t from = callback.Frames();
    Sleep(2000);
    const size_t shown = callback.Frames() - from;
    EXPECT_GT(shown, 40u);
    EXPECT_LT(shown, 80u);
    EXPECT_EQ(CPlayerLog::Count("no audio output device"), 1u) << CPlayerLog::Text();
    // The silent output still tells the format it takes.
    EXPECT_EQ(callback.Formats().size(), 1u);

    ExpectEndsAtOnce();
    EXPECT_EQ(CPlayerLog::Count("no audio output device"), 1u) << CPlayerLog::Text();
}

}  // namespace
