// Sources and consoles coming and going by the thousand while the guest's
// stream plays at 60 pictures a second, by turns MJPEG and H.264 over HTTP-FLV:
// sources are made and destroyed as the host does (through the module's source
// class), some of them get a console that plays the guest into them on the
// player library's own threads, and the consoles are closed before or after
// their source. Nothing may crash, and at
// the end every player, registry entry, allocator block, C runtime heap block,
// GDI object, window and thread made for them is gone again.
#include "ConsoleTestSupport.h"

#include <OBSApiControl.h>

#include "SourceConsole.h"
#include "LinkMessages.h"
#include "LinkSession.h"
#include "MediaFiles.h"
#include "MjpegServer.h"
#include "ProcessCounts.h"
#include "SourceClass.h"
#include "SourceRegistry.h"
#include "TestJpeg.h"
#include "VelaroSource.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>

using namespace console_testing;

namespace {

const int kSources = 1000;
const int kLiveAtOnce = 3;            // the oldest goes when a new one comes
const int kConsoleEvery = 5;          // every fifth source gets a console that plays the guest
const int kWaitForPictureEvery = 20;  // of those, every twentieth waits for the guest's picture

// MJPEG or H.264 for the console of the n-th source with one: by turns, so that
// the warm-up plays both, and the consoles that wait for his picture too.
bool PlaysH264(int number) {
    const int console = number / kConsoleEvery;
    return (console + console / kWaitForPictureEvery) % 2 == 1;
}
const int kWarmUp = 2 * kConsoleEvery * kLiveAtOnce;

// Where the run's time goes, printed at the end: a figure, never a limit.
class CStopwatch {
public:
    CStopwatch() { QueryPerformanceFrequency(&m_frequency); }
    // Runs `step` and adds its time to the named share.
    template <class F>
    void Time(const char* share, F step) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        step();
        QueryPerformanceCounter(&end);
        m_seconds[share] += static_cast<double>(end.QuadPart - start.QuadPart) / m_frequency.QuadPart;
    }
    void Print(int sources) const {
        double all = 0;
        for (const auto& share : m_seconds) all += share.second;
        std::printf("  time per source: %.1f ms in all\n", all * 1000 / sources);
        for (const auto& share : m_seconds)
            std::printf("    %-34s %7.1f ms\n", share.first.c_str(), share.second * 1000 / sources);
    }

private:
    LARGE_INTEGER m_frequency;
    std::map<std::string, double> m_seconds;
};

struct LiveSource {
    XElement* item = nullptr;
    CVelaroSource* source = nullptr;
    HWND console = nullptr;
    bool closeConsoleFirst = false;
    bool flv = false;  // its console plays the H.264 guest
};

class LifecycleStress : public ConsoleTest {
protected:
    LifecycleStress() { m_openInSetUp = false; }

    void BeforeSource() override {
        using namespace player_testing;
        m_green = EncodeJpeg(64, 48, Solid(0x00FF00));
        ASSERT_FALSE(m_green.empty());
        // 60 pictures a second, for as long as anyone watches.
        m_camera.Stream("/guest.mjpg", [this](CPartWriter& out) {
            while (out.Part(m_green) && out.Pause(16)) {
            }
            return false;
        });
        // The same by H.264 (64x48, a keyframe every second), sent as a live
        // edge sends it: each picture at its time, for as long as anyone watches.
        const std::string flv = player_testing::MediaFile("green-60.flv");
        ASSERT_GT(flv.size(), 13u) << "player-media/green-60.flv missing (the player_media fixture makes it)";
        m_camera.Stream(
            "/guest.flv",
            [flv](CPartWriter& out) {
                if (!out.Raw(flv.substr(0, 13))) return false;
                const ULONGLONG start = GetTickCount64();
                for (size_t at = 13; at + 11 <= flv.size();) {
                    const unsigned char* tag = reinterpret_cast<const unsigned char*>(flv.data()) + at;
                    const size_t end = at + 11 + ((size_t(tag[1]) << 16) | (size_t(tag[2]) << 8) | tag[3]) + 4;
                    const ULONGLONG due = start + ((ULONGLONG(tag[7]) << 24) | (ULONGLONG(tag[4]) << 16) |
                                                   (tag[5] << 8) | tag[6]);
                    const ULONGLONG now = GetTickCount64();
                    if ((due > now && !out.Pause(static_cast<int>(due - now))) || !out.Raw(flv.substr(at, end - at)))
                        return false;
                    at = end;
                }
                return true;
            },
            "video/x-flv");
        ASSERT_TRUE(m_camera.Start());
        m_mjpegUrl = m_camera.Url("/guest.mjpg");
        m_flvUrl = m_camera.Url("/guest.flv");
        UseUrl(m_mjpegUrl);
    }

    // The address the service hands out from now on.
    void UseUrl(const std::string& url) {
        m_url = url;
        Service().Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoLive, m_url, "B"));
    }

    LiveSource Make(int number) {
        // The service's answer before the source's session first asks.
        if (number % kConsoleEvery == 0) UseUrl(PlaysH264(number) ? m_flvUrl : m_mjpegUrl);
        LiveSource live;
        live.item = m_scene->GetRootElement()->CreateElement(L"item");
        EXPECT_TRUE(ConfigureSource(live.item, true));
        m_watch.Time("making the source",
                     [&] { live.source = static_cast<CVelaroSource*>(CreateSource(live.item->GetElement(L"data"))); });
        if (!live.source || number % kConsoleEvery != 0) return live;
        live.flv = m_url == m_flvUrl;
        // The session learns the guest's address from its first poll; the
        // console is told to play it as the session tells it.
        m_watch.Time("waiting for the guest's address",
                     [&] { PumpUntil([&] { return live.source->Session()->GetPlayUrl() == m_url; }); });
        m_watch.Time("making the console", [&] {
            live.console = CreateSourceConsole(live.item, nullptr, kLeft, kTop, kLeft + kWidth, kTop + kHeight);
        });
        EXPECT_NE(live.console, nullptr);
        if (live.console) PostMessageW(live.console, WM_LINK_GUEST_STREAM, 1, 0);
        live.closeConsoleFirst = (number / kConsoleEvery) % 2 == 0;
        if (live.console && (number / kConsoleEvery) % kWaitForPictureEvery == 0) {
            m_watch.Time("waiting for the guest's picture", [&] {
                EXPECT_TRUE(PumpUntil([&] { return ShowsGreen(live.source); }))
                    << "source " << number << " shows the guest's picture (" << m_url << ")";
            });
        }
        return live;
    }

    void Destroy(LiveSource& live) {
        m_watch.Time("closing a console that plays", [&] {
            if (live.console && live.closeConsoleFirst && IsWindow(live.console)) DestroyWindow(live.console);
        });
        if (live.source && ShowsGreen(live.source)) ++m_sourcesThatShowedTheGuest[live.flv ? 1 : 0];
        // Its console, if still open, stops playing into it first.
        m_watch.Time("the source's destructor", [&] { SdkDestroy(live.source); });
        m_watch.Time("closing a console after its source", [&] {
            if (live.console && IsWindow(live.console)) DestroyWindow(live.console);
        });
        live.item->GetParent()->RemoveElement(live.item);
        m_watch.Time("running the messages left", [&] { Drain(); });
        ForgetWhatTheHarnessRecorded();
    }

    // The log lines, requests, player calls and caption buttons that the
    // fixture keeps for other tests' assertions would grow with every source
    // in the same heap that is measured for leaks.
    void ForgetWhatTheHarnessRecorded() {
        OBSControl::ClearLogLines();
        Service().ClearRequests();
        ClearPlayerCalls();
        m_host.buttons.clear();
        m_host.captions.clear();
        m_host.captionWindows.clear();
    }

    // Every live source drawn as the host draws its scene (this thread is the
    // only one that draws, so no scene lock is needed).
    void DrawAll(const std::deque<LiveSource>& live) {
        for (const LiveSource& l : live) {
            if (!l.source) continue;
            l.source->Preprocess();
            l.source->Tick(1.0f / 60.0f);
            l.source->Draw(Vect2(0, 0), Vect2(400, 300));
        }
    }

    bool ShowsGreen(CVelaroSource* source) {
        OBSControl::ClearFrame(0);
        source->Draw(Vect2(0, 0), Vect2(400, 300));
        // One pixel, not a copy of the frame: a half-megabyte block per look
        // would churn the heap that is measured.
        if (OBSControl::GetFrameWidth() != 400u || OBSControl::GetFrameHeight() != 300u) return false;
        const DWORD centre = OBSControl::GetFramePixel(200, 150);
        return ((centre >> 16) & 0xFF) < 60 && ((centre >> 8) & 0xFF) > 190 && (centre & 0xFF) < 60;
    }

    player_testing::CMjpegServer m_camera;
    std::string m_green;
    std::string m_mjpegUrl, m_flvUrl, m_url;
    int m_sourcesThatShowedTheGuest[2] = {};  // MJPEG, H.264
    CStopwatch m_watch;
};

// The players' and the sessions' threads end a little after their work: the
// count is read again until it is down, for a while.
ProcessCounts SettledCounts(const ProcessCounts& expected) {
    ProcessCounts now = ReadProcessCounts();
    for (int i = 0;
         i < 100 && (now.threads > expected.threads || now.handles > expected.handles ||
                     now.allocatorBlocks > expected.allocatorBlocks || now.crtHeapBlocks > expected.crtHeapBlocks);
         ++i) {
        PumpFor(100);
        now = ReadProcessCounts();
    }
    return now;
}

}  // namespace

TEST_F(LifecycleStress, AThousandSourcesComeAndGoWhileTheGuestPlaysAt60PicturesASecond) {
    const DWORD runStart = GetTickCount();
    OBSControl::InstallCountingAllocator();
    std::deque<LiveSource> live;
    ProcessCounts before;
    size_t registryBefore = 0;
    int consoles[2] = {};  // MJPEG, H.264
    for (int number = 0; number < kSources; ++number) {
        if (number == kWarmUp) {
            // Measured with no source of the run alive, after the toolkit,
            // GDI+ and the player library made what they keep for the process.
            while (!live.empty()) {
                Destroy(live.front());
                live.pop_front();
            }
            PumpFor(500);
            before = ReadProcessCounts();
            registryBefore = SourceRegistry::Instance().Size();
        }
        live.push_back(Make(number));
        if (live.back().console) ++consoles[live.back().flv ? 1 : 0];
        ASSERT_NE(live.back().source, nullptr) << "source " << number;
        m_watch.Time("drawing", [&] { DrawAll(live); });
        m_watch.Time("running messages between sources", [&] { PumpFor(number % kConsoleEvery == 0 ? 30 : 2); });
        if (live.size() > static_cast<size_t>(kLiveAtOnce)) {
            Destroy(live.front());
            live.pop_front();
        }
    }
    while (!live.empty()) {
        Destroy(live.front());
        live.pop_front();
    }
    Drain();
    const ProcessCounts after = SettledCounts(before);
    OBSControl::UninstallCountingAllocator();

    std::printf(
        "lifecycle stress: %d sources, %d consoles playing the guest by MJPEG and %d by H.264; %d and %d showed "
        "his picture when they went\n"
        "  after %d of them: blocks %lld, C heap %lld blocks %lld bytes, GDI %lld, USER %lld, threads %lld, "
        "handles %lld, private bytes %lld\n"
        "  at the end:      blocks %lld, C heap %lld blocks %lld bytes, GDI %lld, USER %lld, threads %lld, "
        "handles %lld, private bytes %lld\n",
        kSources, consoles[0], consoles[1], m_sourcesThatShowedTheGuest[0], m_sourcesThatShowedTheGuest[1], kWarmUp,
        before.allocatorBlocks, before.crtHeapBlocks, before.crtHeapBytes, before.gdiObjects, before.userObjects,
        before.threads, before.handles, before.privateBytes, after.allocatorBlocks, after.crtHeapBlocks,
        after.crtHeapBytes, after.gdiObjects, after.userObjects, after.threads, after.handles, after.privateBytes);
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    std::printf("  the run took %.1f s, the process's processor time %.1f s (user %.1f s, kernel %.1f s)\n",
                (GetTickCount() - runStart) / 1000.0, seconds(user) + seconds(kernel), seconds(user), seconds(kernel));
    m_watch.Print(kSources);
    EXPECT_GT(m_sourcesThatShowedTheGuest[0], 0);
    EXPECT_GT(m_sourcesThatShowedTheGuest[1], 0) << "no source showed the H.264 guest's picture";
    EXPECT_EQ(LivePlayers(), 0);
    EXPECT_EQ(SourceRegistry::Instance().Size(), registryBefore);
    EXPECT_EQ(after.allocatorBlocks, before.allocatorBlocks);
    // A few blocks of slack for a container of the fixture that grew by a
    // step; one block per source would be a thousand.
    EXPECT_GE(after.crtHeapBlocks, 0);
    EXPECT_LE(after.crtHeapBlocks, before.crtHeapBlocks + 50);
    EXPECT_LE(after.crtHeapBytes, before.crtHeapBytes + 64 * 1024);
    // The heaps keep some of what they once needed; a console's or a player's
    // memory per source (tens of kilobytes each) would be far above this.
    EXPECT_GE(after.privateBytes, 0);
    EXPECT_LE(after.privateBytes, before.privateBytes + 16ll * 1024 * 1024);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.userObjects, before.userObjects);
    EXPECT_LE(after.threads, before.threads);
    // Three thread handles per source would be thousands; a few for what the
    // system's network and timer services keep in their pools.
    ASSERT_GE(before.handles, 0);
    EXPECT_LE(after.handles, before.handles + 16);
}
