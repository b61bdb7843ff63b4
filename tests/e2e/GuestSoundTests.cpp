// The guest's voice in the streamer's output: his phone's tone (through nginx
// by RTMP), played by the plug-in's player on the null sink that
// with-null-sink makes Wine's default device, clicks within 80 ms of the flash
// of his picture as the host's output shows it (the host adds up to a render
// period of its own).
#include "GuestSound.h"
#include "RoadFixture.h"

#include <sstream>

namespace e2e {
namespace {

const char kModify[] = "/pcapi/modifyapplystatus.php";
// The pattern is 640x360; its strip that flashes lies on rows 240 to 280.
const wchar_t kOnlyTheStrip[] = L"crop 0 242 0 82";

class GuestSoundTest : public RoadTest {
protected:
    std::string Transport() const override { return "rtmp"; }

    // The moments the output showed a flash: the ticks of "host: watch" lines
    // whose state lasted less than a flash's length. The watch compares with
    // the picture it saw when it was turned on, which now and then was the
    // flash itself (a tenth of the period): the flashes are then its "back"
    // lines, not its "changed" ones.
    std::vector<double> FlashTicks() {
        std::vector<double> ticks;
        std::wistringstream in(m_stage.HostLogTail(1000000));
        double last = -1;
        for (std::wstring line; std::getline(in, line);) {
            const size_t tick = line.find(L", tick ");
            if (tick == std::wstring::npos) continue;
            if (line.find(L"host: watch changed") == std::wstring::npos &&
                line.find(L"host: watch back") == std::wstring::npos)
                continue;
            const double at = std::wcstod(line.c_str() + tick + 7, nullptr);
            if (last >= 0 && at - last < 400) ticks.push_back(last);
            last = at;
        }
        return ticks;
    }
};

// The host's ticks (GetTickCount) against this program's performance counter.
double TickToNowMs() {
    double sum = 0;
    for (int i = 0; i < 20; ++i) {
        const ULONGLONG tick = GetTickCount64();
        sum += guest_sound::NowMs() - static_cast<double>(tick) - 0.5;
        Sleep(1);
    }
    return sum / 20;
}

TEST_F(GuestSoundTest, HisClickIsHeardWithTheFlashTheOutputShows) {
    sound_testing::CRecording recording("velaro_a");
    ASSERT_TRUE(recording.Exists()) << "run through tests/player/audio/with-null-sink";
    guest_sound::CHeardClock heard(recording);
    const int dry = sound_testing::SinkUnderruns();
    Apply("30001", L"小明", 64);
    ASSERT_TRUE(WaitForCaption(1)) << "the applicant's row did not appear";
    ConsoleShot shot;
    ASSERT_TRUE(Shoot(shot));
    const long long mark = m_stage.LastSeq();
    ClickOperateButton(shot, 0);
    ASSERT_FALSE(WaitForRequest(mark, kModify, {{"operation", "1"}, {"apply_tavrel_id", "30001"}}).isNull())
        << "the click sent no connect";
    ParkPointer(shot);
    ASSERT_TRUE(WaitForMovingPattern()) << "the guest's picture did not appear in the scene";

    // Only the strip shows in the item's box, so that the moving block and the
    // picture number do not change it.
    m_stage.Command(kOnlyTheStrip);
    Sleep(1500);
    m_stage.Command(L"watch on");
    const LONGLONG from = recording.Mark();
    // Three flashes as the output shows them take 7 s on a quiet machine. A
    // starved one shows fewer, as the host renders fewer frames and the player
    // drops late pictures (two in 7 s on x86 beside a second suite), so the
    // watch goes on, up to ten periods.
    const double watched = guest_sound::NowMs();
    Sleep(7000);
    while (FlashTicks().size() < 3 && guest_sound::NowMs() - watched < 10 * guest_sound::kFlashPeriodMs) Sleep(500);
    m_stage.Command(L"watch off");
    Sleep(300);
    const LONGLONG to = recording.Mark();

    EXPECT_GT(sound_testing::ToneShare(recording.Samples(from, to)), 0.5) << "the guest's tone was not heard";
    const double shift = TickToNowMs();
    std::vector<double> flashes;
    for (double tick : FlashTicks()) flashes.push_back(tick + shift);
    ASSERT_GE(flashes.size(), 3u) << Utf8(m_stage.HostLogTail(30));
    const std::vector<double> offsets = guest_sound::Offsets(flashes,
                                                             guest_sound::FindClicks(recording, heard, from, to));
    EXPECT_GE(offsets.size(), 3u) << "flashes shown without a click heard";
    guest_sound::ExpectInStepUnlessItRanDry(offsets, sound_testing::RanDrySince(dry));
}

}  // namespace
}  // namespace e2e
