// How far the guest's sound is from his picture: the player plays his phone
// (through nginx by RTMP) for 30 s after the first second, and for every flash
// of the pattern shown, the click heard with it gives audio - video. Prints the
// median and the worst |audio - video| and the median with its sign (positive:
// the sound comes late).
//   tests/player/audio/with-null-sink scripts/media-servers --
//       scripts/wine-run build/bin/player_av_bench.exe [SECONDS]
#include "GuestSound.h"

#include "PlayerLibrary.h"

#include <cstdio>

using namespace guest_sound;
using player_testing::CPlayer;
using player_testing::PlayerLibrary;

namespace {

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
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
    std::vector<double> offsets;
    size_t flashesShown = 0;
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
        const LONGLONG toBytes = recording.Mark();
        std::vector<double> flashes;
        for (double flash : callback.Flashes())
            if (flash >= from && flash < to) flashes.push_back(flash);
        flashesShown = flashes.size();
        offsets = Offsets(flashes, FindClicks(recording, heard, fromBytes, toBytes));
    }
    std::vector<double> magnitudes;
    for (double offset : offsets) magnitudes.push_back(std::fabs(offset));
    std::printf("A/V offset over %d s (%s): %zu flashes shown, %zu with their click heard\n", seconds,
                sizeof(void*) == 8 ? "x64" : "x86", flashesShown, offsets.size());
    if (offsets.empty()) return Fail("no click was heard with a flash");
    std::printf("  median |audio - video| %.1f ms, worst %.1f ms, median audio - video %+.1f ms\n",
                Median(magnitudes), *std::max_element(magnitudes.begin(), magnitudes.end()), Median(offsets));
    std::printf("  each:");
    for (double offset : offsets) std::printf(" %+.0f", offset);
    std::printf("\n");
    return 0;
}
