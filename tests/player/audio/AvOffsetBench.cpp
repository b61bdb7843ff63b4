// How far the guest's sound is from his picture: the player plays his phone
// (through nginx by RTMP) for 30 s after the first second, and for every flash
// of the pattern shown, the click heard with it gives audio - video. Prints the
// median and the worst |audio - video| and the median with its sign (positive:
// the sound comes late). Then the phone stalls for 900 ms and sends what it
// owes at once: the same figures for the 10 s after, and how much further
// behind the stream the pictures are than before (near 0 when the backlog of
// sound and pictures was dropped, 900 ms when it was played).
//   tests/player/audio/with-null-sink scripts/media-servers --
//       scripts/wine-run build/bin/player_av_bench.exe [SECONDS]
#include "GuestSound.h"

#include "PlayerLibrary.h"

#include <cstdio>

using namespace guest_sound;
using player_testing::CPlayer;
using player_testing::PlayerLibrary;

namespace {

const DWORD kStallMs = 900;
const DWORD kAfterStallMs = 10000;

void PrintOffsets(const char* what, size_t flashesShown, const std::vector<double>& offsets) {
    std::printf("%s: %zu flashes shown, %zu with their click heard\n", what, flashesShown, offsets.size());
    if (offsets.empty()) return;
    std::vector<double> magnitudes;
    for (double offset : offsets) magnitudes.push_back(std::fabs(offset));
    std::printf("  median |audio - video| %.1f ms, worst %.1f ms, median audio - video %+.1f ms\n", Median(magnitudes),
                *std::max_element(magnitudes.begin(), magnitudes.end()), Median(offsets));
    std::printf("  each:");
    for (double offset : offsets) std::printf(" %+.0f", offset);
    std::printf("\n");
}

std::vector<double> Between(const std::vector<double>& times, double from, double to) {
    std::vector<double> inside;
    for (double t : times)
        if (t >= from && t < to) inside.push_back(t);
    return inside;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "player_av_bench: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    CRecording recording("velaro_a");
    if (!recording.Exists()) return Fail("no recording (run through tests/player/audio/with-null-sink)");
    if (!PlayerLibrary::Get().Usable()) return Fail("VelaroPlugin\\RVPlayer.dll or its exports missing");
    CPhone phone("guest-bench");
    std::string error;
    if (!phone.Start(&error)) return Fail(error);
    CHeardClock heard(recording);
    CFlashCallback callback;
    std::vector<double> steady, steadyFlashes, after, afterFlashes;
    double firstFlash = 0;
    bool stalled = false;
    int dryInSteady = 0;
    const int dry = sound_testing::SinkUnderruns();
    {
        CPlayer player;
        if (!player) return Fail("no player");
        player->SetCallback(&callback);
        if (!player->Play(phone.Url().c_str(), 2)) return Fail("Play failed");
        if (!callback.WaitForFrames(1, 15000)) return Fail("no picture");
        Sleep(1000);
        const double from = NowMs();
        const LONGLONG fromBytes = recording.Mark();
        Sleep(static_cast<DWORD>(seconds) * 1000);
        const double to = NowMs();
        // The last click may be heard a little after its flash.
        Sleep(300);
        steadyFlashes = Between(callback.Flashes(), from, to);
        steady = Offsets(steadyFlashes, FindClicks(recording, heard, fromBytes, recording.Mark()));
        if (!steadyFlashes.empty()) firstFlash = steadyFlashes.front();
        dryInSteady = sound_testing::RanDrySince(dry);

        stalled = phone.Pause(true);
        Sleep(kStallMs);
        phone.Pause(false);
        Sleep(1000);
        const double afterFrom = NowMs();
        const LONGLONG afterBytes = recording.Mark();
        Sleep(kAfterStallMs);
        const double afterTo = NowMs();
        Sleep(300);
        afterFlashes = Between(callback.Flashes(), afterFrom, afterTo);
        after = Offsets(afterFlashes, FindClicks(recording, heard, afterBytes, recording.Mark()));
    }
    char what[96];
    std::snprintf(what, sizeof(what), "A/V offset over %d s (%s)", seconds, sizeof(void*) == 8 ? "x64" : "x86");
    PrintOffsets(what, steadyFlashes.size(), steady);
    // Wine's position is off from the sound heard after one (SinkUnderruns).
    std::printf("  the sound server's stream ran dry %d times\n", dryInSteady);
    if (steady.empty()) return Fail("no click was heard with a flash");
    if (!stalled) return Fail("the phone could not be stalled");
    std::snprintf(what, sizeof(what), "After a %lu ms stall and its burst, %lu s", static_cast<unsigned long>(kStallMs),
                  static_cast<unsigned long>(kAfterStallMs / 1000));
    PrintOffsets(what, afterFlashes.size(), after);
    std::printf("  pictures further behind the stream than before: %+.0f ms\n",
                Median(BehindFirst(afterFlashes, firstFlash)) - Median(BehindFirst(steadyFlashes, firstFlash)));
    return 0;
}
