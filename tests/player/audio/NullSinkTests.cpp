// The output on a real sound server: with-null-sink gives Wine a PulseAudio
// null sink as its default device and records what the sink plays.
#include "SoundTestSupport.h"

#include "audio/VolumeCurve.h"

using namespace sound_testing;

namespace {

struct BackendCase {
    const char* name;
    CAudioOutput::Backend backend;
};

class NullSinkTest : public ::testing::TestWithParam<BackendCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_recording.Exists()) << "run through tests/player/audio/with-null-sink";
        m_output.reset(new CAudioOutput(&CLogLines::Log, &m_log, GetParam().backend));
        ASSERT_TRUE(m_output->Start(5000));
        ASSERT_TRUE(m_output->HasDevice()) << m_log.Text();
    }

    CLogLines m_log;
    CRecording m_recording{"velaro_a"};
    std::unique_ptr<CAudioOutput> m_output;
};

const DWORD kSettleMs = 400;
const DWORD kWindowMs = 1000;

TEST_P(NullSinkTest, PlaysTheToneAtTheVolumeSetAndNothingWhileMuted) {
    CToneFeeder feeder(m_output.get());
    Sleep(kSettleMs);
    const std::vector<INT16> full = m_recording.Listen(kWindowMs);

    m_output->SetVolume(50);
    Sleep(kSettleMs);
    const std::vector<INT16> half = m_recording.Listen(kWindowMs);

    m_output->SetMute(true);
    Sleep(kSettleMs);
    const std::vector<INT16> muted = m_recording.Listen(kWindowMs);

    m_output->SetMute(false);
    Sleep(kSettleMs);
    const std::vector<INT16> unmuted = m_recording.Listen(kWindowMs);

    // A whole window of recording each time.
    ASSERT_GT(full.size(), kRecordRate * 8 / 10u);
    EXPECT_NEAR(BlockLevel(full), kToneAmplitude / std::sqrt(2.0), 0.02);
    EXPECT_GT(ToneShare(full), 0.9);
    EXPECT_GT(ToneShare(half), 0.9);
    const double expectedDb = Decibels(VolumeGain(50));
    EXPECT_NEAR(Decibels(BlockLevel(half) / BlockLevel(full)), expectedDb, 1.0)
        << "curve gives " << expectedDb << " dB for 50";
    ASSERT_FALSE(muted.empty());
    EXPECT_LT(Rms(muted), 1e-4);
    EXPECT_NEAR(Decibels(BlockLevel(unmuted) / BlockLevel(full)), expectedDb, 1.0);
    EXPECT_EQ(m_output->GetVolume(), 50);
    EXPECT_FALSE(m_output->IsMute());
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Text();
}

// The clock is the stream time of the sample being heard: it runs with the
// sound the sink records (a late wake of the output's thread on a busy machine
// leaves gaps in both alike), stops where the written stream ends when the
// writer stops, and closing never waits long.
TEST_P(NullSinkTest, ClockFollowsTheSoundHeard) {
    CToneFeeder feeder(m_output.get());
    Sleep(1000);
    const AudioClockReading start = m_output->Clock();
    const LONGLONG from = m_recording.Mark();
    Sleep(2000);
    const AudioClockReading later = m_output->Clock();
    const std::vector<INT16> heard = m_recording.Samples(from, m_recording.Mark());
    ASSERT_TRUE(start.valid);
    EXPECT_TRUE(later.advancing);
    // The recording's blocks of 10 ms that hold the tone.
    const size_t block = kRecordRate / 100;
    double heardMs = 0;
    for (size_t at = 0; at + block <= heard.size(); at += block) {
        const std::vector<INT16> part(heard.begin() + at, heard.begin() + at + block);
        if (Rms(part) > kToneAmplitude / 4) heardMs += 10;
    }
    ASSERT_GT(heardMs, 500.0);
    EXPECT_NEAR((later.streamUs - start.streamUs) / 1000.0, heardMs, 80.0);
    // What is heard lags what was written by at most the queue and the lead.
    const LONGLONG written = feeder.WrittenUs();
    EXPECT_LT(later.streamUs, written);
    EXPECT_GT(later.streamUs, written - (CAudioOutput::kQueueMs + 300) * 1000LL);

    feeder.Stop();
    const LONGLONG end = feeder.WrittenUs();
    AudioClockReading stopped;
    for (int i = 0; i < 300; ++i) {
        stopped = m_output->Clock();
        if (!stopped.advancing) break;
        Sleep(10);
    }
    EXPECT_FALSE(stopped.advancing);
    EXPECT_NEAR(static_cast<double>(stopped.streamUs), static_cast<double>(end), 20000.0);
    Sleep(200);
    EXPECT_EQ(m_output->Clock().streamUs, stopped.streamUs);

    const DWORD closeStart = GetTickCount();
    m_output->Close();
    EXPECT_LT(MillisecondsSince(closeStart), 2000u);
}

// Shared mode plays in the device's own mix format: the sink runs at 44.1 kHz.
TEST_P(NullSinkTest, ReportsTheFormatItPlays) {
    CAudioFormat format;
    ASSERT_NE(m_output->GetFormat(&format), 0u);
    EXPECT_TRUE(format.IsValid());
    EXPECT_EQ(format.frameBytes, format.channels * format.bitsPerSample / 8);
    if (GetParam().backend == CAudioOutput::kBackendDefault) {
        EXPECT_EQ(format.sampleRate, 44100);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, NullSinkTest,
                         ::testing::Values(BackendCase{"Wasapi", CAudioOutput::kBackendDefault},
                                           BackendCase{"WaveOut", CAudioOutput::kBackendWaveOut}),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

}  // namespace
