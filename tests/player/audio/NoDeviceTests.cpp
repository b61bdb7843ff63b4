// No sound card (Wine here has none unless a test gives it a sound server):
// the output plays silently at the pace of the wall clock and says so once.
#include "SoundTestSupport.h"

using namespace sound_testing;

namespace {

struct BackendCase {
    const char* name;
    CAudioOutput::Backend backend;
};

class NoDeviceTest : public ::testing::TestWithParam<BackendCase> {};

TEST_P(NoDeviceTest, PlaysSilentlyWithOneLogLine) {
    CLogLines log;
    CAudioOutput output(&CLogLines::Log, &log, GetParam().backend);
    const DWORD startTick = GetTickCount();
    ASSERT_TRUE(output.Start(5000));
    EXPECT_LT(MillisecondsSince(startTick), 2000u) << "finding no device must not take long";
    EXPECT_FALSE(output.HasDevice());
    CAudioFormat format;
    ASSERT_NE(output.GetFormat(&format), 0u);
    EXPECT_TRUE(format.IsValid());

    {
        CToneFeeder feeder(&output);
        Sleep(500);
        const AudioClockReading start = output.Clock();
        const DWORD from = GetTickCount();
        Sleep(1500);
        const AudioClockReading later = output.Clock();
        ASSERT_TRUE(start.valid);
        EXPECT_TRUE(later.advancing);
        const double rate = static_cast<double>(later.streamUs - start.streamUs) / 1000.0 / MillisecondsSince(from);
        EXPECT_GT(rate, 0.9);
        EXPECT_LT(rate, 1.1);
    }

    const std::vector<std::wstring> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << log.Text();
    EXPECT_NE(lines[0].find(L"playing without sound"), std::wstring::npos) << log.Text();
    // Stop takes the output out of play without waiting: nothing more is
    // taken and a writer waiting for room is let go.
    const std::vector<BYTE> chunk(static_cast<size_t>(format.frameBytes) * 100, 0);
    const unsigned generation = output.GetFormat(&format);
    output.Stop();
    EXPECT_EQ(output.Write(chunk.data(), 100, generation, 0), 0);
    const DWORD waitStart = GetTickCount();
    EXPECT_FALSE(output.WaitForSpace(1, 5000));
    EXPECT_LT(MillisecondsSince(waitStart), 2000u);
    const DWORD closeStart = GetTickCount();
    output.Close();
    EXPECT_LT(MillisecondsSince(closeStart), 2000u);
}

INSTANTIATE_TEST_SUITE_P(Backends, NoDeviceTest,
                         ::testing::Values(BackendCase{"Wasapi", CAudioOutput::kBackendDefault},
                                           BackendCase{"WaveOut", CAudioOutput::kBackendWaveOut}),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

}  // namespace
