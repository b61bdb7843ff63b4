// The default device changing and going away while the output plays, on the
// sound server of with-null-sink: sinks velaro_a (the default) and velaro_b.
#include "SoundTestSupport.h"

#include <sstream>

using namespace sound_testing;

namespace {

const DWORD kSettleMs = 600;
const DWORD kWindowMs = 600;
// The level of a recording that holds the tone.
const double kToneRms = kToneAmplitude / std::sqrt(2.0);

int Pactl(const std::string& arguments) { return RunShell("pactl " + arguments + " >/dev/null"); }

std::vector<std::string> SinkModules() {
    std::vector<std::string> modules;
    const char* text = getenv("VELARO_SINK_MODULES");
    std::istringstream in(text ? text : "");
    std::string module;
    while (in >> module) modules.push_back(module);
    return modules;
}

TEST(DeviceFaultTest, FollowsTheDefaultGoesOnSilentAndFindsTheNextDevice) {
    CRecording a("velaro_a"), b("velaro_b");
    ASSERT_TRUE(a.Exists() && b.Exists()) << "run through tests/player/audio/with-null-sink";
    const std::vector<std::string> modules = SinkModules();
    ASSERT_EQ(modules.size(), 2u);
    CLogLines log;
    CAudioOutput output(&CLogLines::Log, &log);
    ASSERT_TRUE(output.Start(5000));
    ASSERT_TRUE(output.HasDevice());
    CToneFeeder feeder(&output);
    Sleep(kSettleMs);
    EXPECT_NEAR(BlockLevel(a.Listen(kWindowMs)), kToneRms, 0.02);

    // The default moves: the sound follows it.
    ASSERT_EQ(Pactl("set-default-sink velaro_b"), 0);
    Sleep(kSettleMs);
    const LONGLONG fromA = a.Mark(), fromB = b.Mark();
    Sleep(kWindowMs);
    EXPECT_NEAR(BlockLevel(b.Samples(fromB, b.Mark())), kToneRms, 0.02) << log.Text();
    EXPECT_LT(Rms(a.Samples(fromA, a.Mark())), 1e-4);

    // The device played on goes: the sound goes to the one left.
    ASSERT_EQ(Pactl("unload-module " + modules[1]), 0);
    Sleep(kSettleMs * 2);
    EXPECT_NEAR(BlockLevel(a.Listen(kWindowMs)), kToneRms, 0.02) << log.Text();
    EXPECT_TRUE(output.HasDevice());
    const size_t linesBefore = log.Lines().size();
    EXPECT_LE(linesBefore, 1u) << log.Text();

    // The last device goes: silent, one line, the clock goes on.
    ASSERT_EQ(Pactl("unload-module " + modules[0]), 0);
    DWORD waited = GetTickCount();
    while (output.HasDevice() && MillisecondsSince(waited) < 3000) Sleep(20);
    EXPECT_FALSE(output.HasDevice()) << log.Text();
    Sleep(500);
    const AudioClockReading start = output.Clock();
    const DWORD from = GetTickCount();
    Sleep(1000);
    const AudioClockReading later = output.Clock();
    EXPECT_TRUE(later.advancing);
    const double rate = static_cast<double>(later.streamUs - start.streamUs) / 1000.0 / MillisecondsSince(from);
    EXPECT_GT(rate, 0.9);
    EXPECT_LT(rate, 1.1);
    const std::vector<std::wstring> lines = log.Lines();
    ASSERT_EQ(lines.size(), linesBefore + 1) << log.Text();
    EXPECT_NE(lines.back().find(L"playing without sound"), std::wstring::npos) << log.Text();

    // A device appears again: the output finds it on its own and plays on it.
    ASSERT_EQ(Pactl("load-module module-null-sink sink_name=velaro_c rate=48000"), 0);
    waited = GetTickCount();
    while (!output.HasDevice() && MillisecondsSince(waited) < 10000) Sleep(50);
    EXPECT_TRUE(output.HasDevice()) << log.Text();
    EXPECT_EQ(log.Lines().size(), linesBefore + 2) << log.Text();

    feeder.Stop();
    const DWORD closeStart = GetTickCount();
    output.Close();
    EXPECT_LT(MillisecondsSince(closeStart), 2000u);
}

}  // namespace
