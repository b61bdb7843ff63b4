// Figures of the player library, printed (not a test): the first picture after
// Play per transport, CPU time per picture at 640x360 and 1280x720, and the
// memory a playing player takes. Run by tests/player/bench/run-player-bench,
// which makes the streams, starts the RTMP server and decodes the same streams
// with the native ffmpeg for comparison.
//
//   player_bench <media folder (Windows path)> [rtmp port]
#include "MjpegServer.h"
#include "PlayerLibrary.h"
#include "RecordingCallback.h"
#include "TestJpeg.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace player_testing;

namespace {

// A missing file and an empty one both come back as an empty string, which wmain uses to find out
// whether the streams are there. The bytes are read in binary mode, so the video data arrives
// unchanged.
std::string ReadFile(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return bytes;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

// Kernel plus user time of the whole process, so work on its other threads counts too, not just
// the caller's. A FILETIME holds 100 ns units in two halves: a high part of 0 and a low part of
// 25,000,000 make 2.5 seconds.
double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    // The function takes a pointer to the shorter structure; the size passed tells it that the
    // extended one, which holds PrivateUsage, is to be filled.
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    return counters.PrivateUsage;
}

// Milliseconds from Play to the first picture; -1 when none came in 10 s.
double FirstPicture(const std::string& url) {
    // Declared before the player, so it is destroyed after it and outlives the player that holds
    // its address.
    CRecordingCallback callback;
    CPlayer player;
    player->SetCallback(&callback);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    player->Play(url.c_str(), 2);
    const bool got = callback.WaitForFrames(1, 10000);
    // Read before End, so the time taken to shut the player down stays out of the figure.
    QueryPerformanceCounter(&now);
    player.End();
    return got ? (now.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart : -1;
}

void PrintFirstPicture(const char* transport, const std::string& url) {
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) times.push_back(FirstPicture(url));
    std::sort(times.begin(), times.end());
    // With seven sorted times, index 3 has three on either side and is the median; the last one is
    // the slowest.
    std::printf("first picture after Play, %-9s median %6.0f ms, worst %6.0f ms (7 runs)\n", transport, times[3],
                times.back());
}

// Plays the whole file; CPU per picture shown.
void PrintCpuPerPicture(const char* label, const std::string& url) {
    CRecordingCallback callback;
    CPlayer player;
    player->SetCallback(&callback);
    const double before = CpuSeconds();
    player->Play(url.c_str(), 2);
    // The CPU span runs from just before Play to the ended event, or to 60 seconds if that never
    // comes. The picture count is read before End, while the player is still running its session.
    // As an example, 1.5 s of CPU over 300 pictures prints 5.00 ms; a count of zero prints 0.00
    // instead of dividing by it.
    callback.WaitForEvent(RVPLAYER_EVENT_ENDED, 60000);
    const double used = CpuSeconds() - before;
    const DWORD frames = player->GetPlayedFrames();
    player.End();
    std::printf("player CPU %s: %.2f ms per picture (%lu pictures, %.2f s CPU)\n", label,
                frames ? used * 1000.0 / frames : 0.0, static_cast<unsigned long>(frames), used);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || !PlayerLibrary::Get().Usable()) {
        std::fprintf(stderr, "player_bench <media folder> [rtmp port]; RVPlayer.dll must load\n");
        return 2;
    }
    const std::wstring media = std::wstring(argv[1]) + L"\\";
    // Without the argument, or with one that is not a number, the port is 0, which leaves out the
    // RTMP run and makes the memory run use HTTP-FLV.
    const int rtmpPort = argc > 2 ? _wtoi(argv[2]) : 0;
    PlayerLibrary::Get().setStallTimeout(5000);

    CMjpegServer server;
    const std::string quad = ReadFile(media + L"quad.flv");
    const std::string bench360 = ReadFile(media + L"bench-360.flv");
    const std::string bench720 = ReadFile(media + L"bench-720.flv");
    if (quad.empty() || bench360.empty() || bench720.empty()) {
        std::fprintf(stderr, "streams missing in the media folder\n");
        return 2;
    }
    server.Plain("/quad.flv", 200, "video/x-flv", quad);
    server.Plain("/360.flv", 200, "video/x-flv", bench360);
    server.Plain("/720.flv", 200, "video/x-flv", bench720);
    server.Plain("/hls/index.m3u8", 200, "application/vnd.apple.mpegurl", ReadFile(media + L"quad-hls\\index.m3u8"));
    for (int i = 0; i < 4; ++i) {
        const std::wstring name = L"seg" + std::to_wstring(i) + L".ts";
        server.Plain("/hls/seg" + std::to_string(i) + ".ts", 200, "video/mp2t", ReadFile(media + L"quad-hls\\" + name));
    }
    const std::string jpeg = EncodeJpeg(320, 240, Quadrants{{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}});
    // The handler owns a copy of the picture and sends it again about every 33 ms, some 30 a
    // second, until Part or Pause answers false.
    server.Stream("/cam", [jpeg](CPartWriter& w) {
        while (w.Part(jpeg) && w.Pause(33)) {
        }
        return false;
    });
    if (!server.Start()) return 2;

    const std::string rtmp = rtmpPort ? "rtmp://127.0.0.1:" + std::to_string(rtmpPort) + "/live/quad" : "";
    if (!rtmp.empty()) PrintFirstPicture("RTMP", rtmp);
    PrintFirstPicture("HTTP-FLV", server.Url("/quad.flv"));
    PrintFirstPicture("HLS", server.Url("/hls/index.m3u8"));
    PrintFirstPicture("MJPEG", server.Url("/cam"));

    PrintCpuPerPicture("640x360", server.Url("/360.flv"));
    PrintCpuPerPicture("1280x720", server.Url("/720.flv"));

    // Memory: players playing the same 320x240 stream at once.
    const int count = 8;
    // Taken after the earlier runs, so memory the process still holds from them is in the baseline
    // and not charged to the players.
    const size_t before = PrivateBytes();
    {
        // The players are destroyed before the callbacks, because locals go in reverse order.
        // Holding both by pointer keeps each callback at the address given to SetCallback while
        // the vectors grow.
        std::vector<std::unique_ptr<CRecordingCallback>> callbacks;
        std::vector<std::unique_ptr<CPlayer>> players;
        for (int i = 0; i < count; ++i) {
            callbacks.push_back(std::make_unique<CRecordingCallback>());
            players.push_back(std::make_unique<CPlayer>());
            (*players.back())->SetCallback(callbacks.back().get());
            (*players.back())->Play((rtmp.empty() ? server.Url("/quad.flv") : rtmp).c_str(), 2);
        }
        // Each player gets up to 10 seconds to show 30 pictures, and the reading follows while
        // none has been ended yet.
        for (auto& callback : callbacks) callback->WaitForFrames(30, 10000);
        const size_t during = PrivateBytes();
        // Both readings become double before the subtraction, since an unsigned difference would
        // wrap if memory had shrunk. Growth of 167,772,160 bytes over 8 players prints 20.0 MB.
        std::printf("memory: %.1f MB private per playing player (%d players, 320x240 H.264)\n",
                    (static_cast<double>(during) - static_cast<double>(before)) / count / 1048576.0, count);
        for (auto& player : players) player->End();
    }
    std::fflush(stdout);
    return 0;
}
