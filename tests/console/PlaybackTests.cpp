// The guest's playback: the console makes, starts and ends the player of the
// player library, with the paired source as the player's callback.
#include "ConsoleTestSupport.h"

#include "SourceConsole.h"

#include <OBSApiControl.h>

#include "LinkMessages.h"
#include "MjpegServer.h"
#include "TestJpeg.h"
#include "VelaroSource.h"

#include <algorithm>
#include <atomic>

using namespace console_testing;

namespace {

bool Logged(const std::wstring& line) {
    const std::vector<std::wstring> lines = OBSControl::GetLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> CallsFrom(size_t first) {
    std::vector<std::string> calls = PlayerCalls();
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(std::min(first, calls.size())),
                                    calls.end());
}

}  // namespace

TEST_F(ConsoleTest, OpeningTheGuestStreamTwiceReleasesTheFirstPlayerBeforeTheSecond) {
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 0, 0);  // nothing to close yet
    Drain();
    EXPECT_TRUE(PlayerCalls().empty());

    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 1, 0);
    Drain();
    // The session has no address for the guest yet: the player stays idle.
    EXPECT_EQ(PlayerCalls(), (std::vector<std::string>{"create#1 0 500", "callback#1 source"}));
    EXPECT_TRUE(Logged(L"VelaroPlugin error Play url empty."));
    EXPECT_NE(m_console->Player(), nullptr);

    const size_t mark = PlayerCalls().size();
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 1, 0);
    Drain();
    EXPECT_EQ(CallsFrom(mark),
              (std::vector<std::string>{"stop#1", "callback#1 null", "pure#1", "create#2 0 500", "callback#2 source"}));
    EXPECT_EQ(LivePlayers(), 1);

    const size_t closed = PlayerCalls().size();
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 0, 0);
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 0, 0);
    Drain();
    EXPECT_EQ(CallsFrom(closed), (std::vector<std::string>{"stop#2", "callback#2 null", "pure#2"}));
    EXPECT_EQ(m_console->Player(), nullptr);
    EXPECT_EQ(LivePlayers(), 0);
}

TEST_F(ConsoleTest, ASecondConsoleForTheSourceEndsThePlaybackOfTheFirst) {
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 1, 0);
    Drain();
    ASSERT_EQ(PlayerCalls(), (std::vector<std::string>{"create#1 0 500", "callback#1 source"}));

    // The host makes the console again while the first one is still there.
    const HWND second = CreateSourceConsole(m_item, nullptr, 0, 0, 300, 622);
    ASSERT_NE(second, nullptr);
    Drain();
    EXPECT_EQ(PlayerCalls(),
              (std::vector<std::string>{"create#1 0 500", "callback#1 source", "stop#1", "callback#1 null", "pure#1"}));
    EXPECT_EQ(m_console->Player(), nullptr);
    EXPECT_EQ(LivePlayers(), 0) << "no player is left holding the source as its callback";
    EXPECT_EQ(m_source->ConsoleWindow(), second);
    EXPECT_EQ(m_console->Link(), nullptr) << "the first console gives the source no command any more";

    // Playback now goes through the new console only.
    PostMessageW(second, WM_LINK_GUEST_STREAM, 1, 0);
    Drain();
    EXPECT_EQ(LivePlayers(), 1);
    SdkDestroy(m_source);  // ends the new console's player
    m_source = nullptr;
    Drain();
    EXPECT_EQ(LivePlayers(), 0);
    DestroyWindow(second);
    Drain();
}

// The session learns the guest's address from the service before the console
// exists; the console then plays it into the source until the feature goes off.
class GuestPlaybackTest : public ConsoleTest {
protected:
    GuestPlaybackTest() { m_openInSetUp = false; }

    void BeforeSource() override {
        using namespace player_testing;
        m_green = EncodeJpeg(64, 48, Solid(0x00FF00));
        ASSERT_FALSE(m_green.empty());
        m_camera.Stream("/guest.mjpg", [this](CPartWriter& out) {
            while (out.Part(m_green) && out.Pause(40)) {
            }
            return false;
        });
        ASSERT_TRUE(m_camera.Start());
        m_url = m_camera.Url("/guest.mjpg");
        Service().Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoLive, m_url, "B"));
    }

    bool SourceShowsGreen() {
        OBSControl::ClearFrame(0);
        m_source->Draw(Vect2(0, 0), Vect2(400, 300));
        const std::vector<DWORD> frame = OBSControl::GetFramePixels();
        if (frame.size() != 400u * 300u) return false;
        const DWORD centre = frame[150 * 400 + 200];
        return ((centre >> 16) & 0xFF) < 60 && ((centre >> 8) & 0xFF) > 190 && (centre & 0xFF) < 60;
    }

    player_testing::CMjpegServer m_camera;
    std::string m_green;
    std::string m_url;
};

// The platform drops the guest's stream: the player ends it as lost (event 9,
// no "stopped" to follow), the session hears of it and tells the console to
// close the stream. His last picture must not stay on air meanwhile: the
// camera's next connection sends nothing.
class LostGuestStreamTest : public GuestPlaybackTest {
protected:
    void BeforeSource() override {
        using namespace player_testing;
        m_green = EncodeJpeg(64, 48, Solid(0x00FF00));
        ASSERT_FALSE(m_green.empty());
        m_camera.Stream("/guest.mjpg", [this](CPartWriter& out) {
            if (++m_connections > 1) {
                out.Hold();
                return false;
            }
            while (!m_cut && out.Part(m_green) && out.Pause(40)) {
            }
            // Cut inside a picture: the connection broke, the stream did not end.
            out.Raw("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(m_green.size()) +
                    "\r\n\r\n" + m_green.substr(0, m_green.size() / 2));
            return false;
        });
        ASSERT_TRUE(m_camera.Start());
        m_url = m_camera.Url("/guest.mjpg");
        Service().Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoLive, m_url, "B"));
    }

    std::atomic<int> m_connections{0};
    std::atomic<bool> m_cut{false};
};

TEST_F(LostGuestStreamTest, ClosingAStreamThePlayerLostPutsThePlaceholderBack) {
    ASSERT_TRUE(PumpUntil([&] { return m_source->Session()->GetPlayUrl() == m_url; }));
    OpenConsole();
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinkedAlt));
    ASSERT_TRUE(PumpUntil([&] { return SourceShowsGreen(); })) << "the source shows the guest's picture";

    m_cut = true;
    const auto closedFirst = [] {
        const std::vector<std::string> calls = PlayerCalls();
        return std::find(calls.begin(), calls.end(), "pure#1") != calls.end();
    };
    ASSERT_TRUE(PumpUntil(closedFirst, 15000)) << "the lost stream's player was not closed";
    const std::vector<std::string> calls = PlayerCalls();
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6),
              (std::vector<std::string>{"create#1 0 500", "callback#1 source", "play#1 " + m_url + " 2", "stop#1",
                                        "callback#1 null", "pure#1"}));
    EXPECT_FALSE(SourceShowsGreen()) << "the lost guest's last picture stayed on air";
    // The session asks again and reopens his stream, which shows nothing yet.
    EXPECT_TRUE(PumpUntil([&] { return m_connections.load() >= 2; }));
    EXPECT_FALSE(SourceShowsGreen());
}

TEST_F(GuestPlaybackTest, TheGuestsStreamPlaysIntoTheSourceUntilTheFeatureGoesOff) {
    // The session polls the guest's stream as soon as it runs: the address is
    // known before the console exists.
    ASSERT_TRUE(PumpUntil([&] { return m_source->Session()->GetPlayUrl() == m_url; }));
    OpenConsole();
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinkedAlt));

    // Nobody tells the new console again: the session replays the live stream to it.
    ASSERT_TRUE(PumpUntil([&] { return PlayerCalls().size() >= 3; }));
    EXPECT_EQ(PlayerCalls(),
              (std::vector<std::string>{"create#1 0 500", "callback#1 source", "play#1 " + m_url + " 2"}));
    EXPECT_TRUE(PumpUntil([&] { return SourceShowsGreen(); })) << "the source shows the guest's picture";

    PostMessageW(m_hwnd, WM_LINK_SWITCH_CHANGED, 0, 0);
    Drain();
    EXPECT_EQ(m_console->Player(), nullptr);
    EXPECT_EQ(LivePlayers(), 0);
    EXPECT_EQ(m_console->CountApplicantRows(), 0);
    EXPECT_FALSE(m_console->GuestLinked());
    const std::vector<std::string> calls = PlayerCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"stop#1", "callback#1 null", "pure#1"}));
    EXPECT_FALSE(SourceShowsGreen());  // ended playback puts the placeholder back
}
