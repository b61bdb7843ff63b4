// Ending playback: after StopPlay, SetCallback(null) or PurePlayerInstance
// return, no callback runs any more, whether they are called from another
// thread while a callback is in flight, from a thread the callback is blocked
// on, or from inside a callback. Play restarts on a new address.
#include "PlayerTestSupport.h"

#include <atomic>

namespace player_testing {
namespace {

const Quadrants kRed = Solid(0xFF0000);
const Quadrants kBlue = Solid(0x0000FF);

enum Ender { kStopPlay, kSetCallbackNull, kPure };

const char* EnderName(Ender ender) {
    switch (ender) {
    case kStopPlay: return "StopPlay";
    case kSetCallbackNull: return "SetCallbackNull";
    default: return "Pure";
    }
}

// How the callback spends its time while the test ends the player.
enum Blocking {
    kSleeps,               // busy for a while on the player's thread
    kSendsToTheTestThread  // waits in SendMessage for the thread that ends the player
};

// A window on the test thread that answers what the callback sends it.
class CMessageTarget {
public:
    CMessageTarget() {
        s_handled = 0;
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &CMessageTarget::Answer;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PlayerTestMessageTarget";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
    }
    ~CMessageTarget() {
        if (m_window) DestroyWindow(m_window);
    }
    HWND Window() const { return m_window; }
    // Messages answered so far; only the test thread answers them.
    static int Handled() { return s_handled; }

    // Waits for `done` while handling messages, as a window's thread does.
    static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        while (!done()) {
            if (GetTickCount64() > deadline) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        return true;
    }

private:
    static LRESULT CALLBACK Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP) {
            ++s_handled;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static std::atomic<int> s_handled;
    HWND m_window = nullptr;
};

std::atomic<int> CMessageTarget::s_handled{0};

class EndFromOutsideTest : public PlayerTest, public ::testing::WithParamInterface<std::tuple<Ender, Blocking>> {};

TEST_P(EndFromOutsideTest, NoCallbackRunsOnceItReturns) {
    const Ender ender = std::get<0>(GetParam());
    const Blocking blocking = std::get<1>(GetParam());
    CMessageTarget target;
    ASSERT_TRUE(target.Window());
    const HWND window = target.Window();
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    callback.hook = [&, blocking, window](const Seen& seen) {
        if (seen.kind != Seen::kFrame) return;
        ++started;
        if (blocking == kSleeps) Sleep(30);
        else SendMessageW(window, WM_APP, 0, 0);
        ++finished;
    };
    ServeEndless("/cam", EncodeJpeg(48, 32, kRed));
    ASSERT_TRUE(server.Start());

    // Several rounds on one player: each Play after a StopPlay starts afresh.
    const int rounds = ender == kStopPlay ? 3 : 1;
    for (int round = 0; round < rounds; ++round) {
        const size_t before = CRecordingCallback::Count(callback.Calls(), Seen::kFrame);
        ASSERT_TRUE(Play("/cam"));
        ASSERT_TRUE(CMessageTarget::PumpUntil(
            [&] { return CRecordingCallback::Count(callback.Calls(), Seen::kFrame) >= before + 3; }, 10000));
        // End the player while a callback is in flight. This thread stops
        // answering here, so a message the callback sends now stays unanswered
        // until the player's own wait answers it.
        const ULONGLONG deadline = GetTickCount64() + 5000;
        while (started - (blocking == kSleeps ? finished.load() : CMessageTarget::Handled()) <= 0 &&
               GetTickCount64() < deadline) {
            Sleep(2);
        }
        if (blocking == kSendsToTheTestThread) {
            ASSERT_TRUE(callback.InCall());
        }
        {
            CWatchdog watchdog(15000, EnderName(ender));
            if (ender == kStopPlay) player->StopPlay();
            else if (ender == kSetCallbackNull) player->SetCallback(nullptr);
            else PlayerLibrary::Get().pure(player.Release());
        }
        EXPECT_FALSE(callback.InCall());
        const std::vector<Seen> calls = callback.Calls();
        if (ender == kStopPlay) {
            EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_STOPPED));
            EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_STOPPED), static_cast<size_t>(round + 1));
        } else {
            EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_STOPPED), 0u);
        }
        // Long enough for several pictures of the still-running server.
        CMessageTarget::PumpUntil([] { return false; }, 300);
        EXPECT_EQ(callback.Calls().size(), calls.size()) << "a callback came after " << EnderName(ender);
    }
    EXPECT_FALSE(callback.Overlapped());
}

INSTANTIATE_TEST_SUITE_P(Enders, EndFromOutsideTest,
                         ::testing::Combine(::testing::Values(kStopPlay, kSetCallbackNull, kPure),
                                            ::testing::Values(kSleeps, kSendsToTheTestThread)),
                         [](const auto& info) {
                             return std::string(EnderName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == kSleeps ? "_WhileCallbackBusy"
                                                                        : "_WhileCallbackSendsToUs");
                         });

class EndFromInsideTest : public PlayerTest, public ::testing::WithParamInterface<Ender> {};

TEST_P(EndFromInsideTest, ReturnsAndNothingFollowsTheCallback) {
    const Ender ender = GetParam();
    IRVPlayer* raw = player.Get();
    if (ender == kPure) player.Release();
    std::atomic<bool> ended{false};
    callback.hook = [&, raw](const Seen& seen) {
        if (seen.kind != Seen::kFrame || ended.exchange(true)) return;
        CWatchdog watchdog(15000, EnderName(ender));
        if (ender == kStopPlay) raw->StopPlay();
        else if (ender == kSetCallbackNull) raw->SetCallback(nullptr);
        else PlayerLibrary::Get().pure(raw);
        callback.MarkClosed();
    };
    ServeEndless("/cam", EncodeJpeg(48, 32, kRed));
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(raw->Play(server.Url("/cam").c_str(), 2));
    const bool fired = callback.WaitFor([&](const std::vector<Seen>&) { return ended.load(); }, 10000);
    if (!fired && ender == kPure) PlayerLibrary::Get().pure(raw);
    ASSERT_TRUE(fired);
    Sleep(400);
    EXPECT_EQ(callback.CallsAfterClosed(), 0);
    const std::vector<Seen> calls = callback.Calls();
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_STOPPED), ender == kStopPlay ? 1u : 0u);
    if (ender == kStopPlay) {
        EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_STOPPED));
    }
}

INSTANTIATE_TEST_SUITE_P(Enders, EndFromInsideTest, ::testing::Values(kStopPlay, kSetCallbackNull, kPure),
                         [](const auto& info) { return std::string(EnderName(info.param)); });

TEST_F(PlayerTest, PlayWhilePlayingSwitchesToTheNewAddress) {
    ServeEndless("/red", EncodeJpeg(48, 32, kRed));
    ServeEndless("/blue", EncodeJpeg(48, 32, kBlue));
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(Play("/red"));
    ASSERT_TRUE(callback.WaitForFrames(2, 10000));
    ASSERT_TRUE(Play("/blue"));
    ASSERT_TRUE(callback.WaitFor(
        [](const std::vector<Seen>& calls) {
            size_t blue = 0;
            for (const Seen& seen : calls) blue += Shows(seen, kBlue);
            return blue >= 3;
        },
        10000));
    player->StopPlay();

    const std::vector<Seen> calls = callback.Calls();
    bool blueSeen = false;
    for (const Seen& seen : calls) {
        if (seen.kind != Seen::kFrame) continue;
        if (Shows(seen, kBlue)) blueSeen = true;
        else EXPECT_FALSE(blueSeen) << "a picture of the old address after the new one's";
        EXPECT_TRUE(Shows(seen, kRed) || Shows(seen, kBlue));
    }
    // Each playback reports its first picture; only the final stop reports 3.
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_FIRST_FRAME), 2u);
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_STOPPED), 1u);
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_STOPPED));
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST), 0u);
    EXPECT_FALSE(callback.Overlapped());
}

}  // namespace
}  // namespace player_testing
