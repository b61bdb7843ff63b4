// The host's window services for the plug-in's console, on real windows: the
// caption text, the caption buttons and their clicks, and a size change
// reported from another thread.
#include "HostPanel.h"
#include "HostWndCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const UINT kSizeMessage = WM_APP + 40;

struct Click {
    int clicked;
    std::wstring name;
};
// Global because the click function has no parameter for the fixture; SetUp empties it, as the
// tests can share one process.
std::vector<Click> g_clicks;

// Copies the name, so the record does not depend on the pointer's lifetime; a null name is kept as
// an empty one.
void STDCALL RecordClick(int clicked, CTSTR name) { g_clicks.push_back({clicked, name ? name : L""}); }

struct SizeNotice {
    DWORD thread;
    HWND console;
};
std::vector<SizeNotice> g_notices;

// Notes the thread that handles the message, which the last test compares with its own.
LRESULT CALLBACK NotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSizeMessage) {
        g_notices.push_back({GetCurrentThreadId(), reinterpret_cast<HWND>(lParam)});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class CaptionTest : public ::testing::Test {
protected:
    // When the tests share a process, RegisterClassExW fails from the second one on because the
    // class is already there. The window can still be created, so the result is not checked.
    void SetUp() override {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.lpfnWndProc = &NotifyProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HostTestsTopLevel";
        RegisterClassExW(&wc);
        m_top = CreateWindowExW(0, wc.lpszClassName, L"host tests", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 800,
                                760, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_TRUE(m_top);
        // 300 wide and 666 high: 622 for the console and 44 for the caption bar above it.
        RECT rect = {480, 0, 780, 666};
        ASSERT_TRUE(m_panel.Create(m_top, rect, {300, 622}));
        m_callback.reset(new CHostWndCallback(m_top, kSizeMessage));
        m_callback->AddPanel(&m_panel);
        // A stand-in for the plug-in's console: a pop-up owned by the host window.
        m_console = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 622, m_panel.Window(), nullptr, nullptr,
                                    nullptr);
        ASSERT_TRUE(m_console);
        g_clicks.clear();
        g_notices.clear();
    }
    // Runs even when SetUp stopped at an ASSERT, hence the checks. The console goes before its
    // owner, since destroying the owner destroys its owned windows too and would leave m_console
    // stale.
    void TearDown() override {
        if (m_callback) m_callback->RemovePanel(&m_panel);
        if (m_console) DestroyWindow(m_console);
        if (m_top) DestroyWindow(m_top);
    }
    // A null title matches any text, so this finds the panel's first static child whatever caption
    // it shows.
    HWND CaptionLabel() const { return FindWindowExW(m_panel.Window(), nullptr, L"Static", nullptr); }
    HWND ButtonWithText(const wchar_t* text) const { return FindWindowExW(m_panel.Window(), nullptr, L"Button", text); }

    HWND m_top = nullptr;
    HWND m_console = nullptr;
    CHostPanel m_panel;
    std::unique_ptr<CHostWndCallback> m_callback;
};

TEST_F(CaptionTest, CaptionSetWhileTheConsoleIsBeingCreatedShowsInThePanel) {
    PluginWndCallback* callback = m_callback.get();
    callback->SetCaption(m_console, L"never shown: nobody waits for this console");
    EXPECT_EQ(TextOf(CaptionLabel()), L"");

    // Until ExpectConsole(nullptr) a caption for a console that no panel holds yet goes to this
    // panel, so it can be set before SetConsole.
    m_callback->ExpectConsole(&m_panel);
    callback->SetCaption(m_console, L"连线申请人(0)");
    m_callback->ExpectConsole(nullptr);
    EXPECT_EQ(TextOf(CaptionLabel()), L"连线申请人(0)");

    m_panel.SetConsole(m_console);
    callback->SetCaption(m_console, L"连线申请人(3)");
    EXPECT_EQ(TextOf(CaptionLabel()), L"连线申请人(3)");
    EXPECT_EQ(m_panel.Caption(), L"连线申请人(3)");
    // No panel holds this handle, so the caption must stay at (3).
    callback->SetCaption(reinterpret_cast<HWND>(0x1234), L"another console");
    EXPECT_EQ(m_panel.Caption(), L"连线申请人(3)");

    // The console was made elsewhere; the panel puts it under its caption bar.
    RECT panel, console;
    GetWindowRect(m_panel.Window(), &panel);
    GetWindowRect(m_console, &console);
    EXPECT_EQ(console.left, panel.left);
    EXPECT_EQ(console.top, panel.top + 44);
}

TEST_F(CaptionTest, CaptionButtonClicksCallTheClickFunctionWithTheFlagAndItsName) {
    m_panel.SetConsole(m_console);
    int context = 0;
    RECT rect = {206, 10, 264, 34};
    PluginWndCallback* callback = m_callback.get();
    callback->AddCaptionButton(m_console, L"btn_help", L"使用帮助", rect, &RecordClick, &context);
    HWND button = ButtonWithText(L"使用帮助");
    ASSERT_TRUE(button);
    RECT at;
    GetWindowRect(button, &at);
    // GetWindowRect gives screen coordinates, while `rect` is in the panel's; a RECT is converted
    // as two points.
    MapWindowPoints(nullptr, m_panel.Window(), reinterpret_cast<POINT*>(&at), 2);
    EXPECT_TRUE(EqualRect(&at, &rect));
    EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);

    // SendMessageW returns after the click has been handled, so no message loop is needed before
    // looking at g_clicks.
    SendMessageW(button, BM_CLICK, 0, 0);
    ASSERT_EQ(g_clicks.size(), 1u);
    EXPECT_EQ(g_clicks[0].clicked, 1);
    EXPECT_EQ(g_clicks[0].name, L"btn_help");

    // Adding the name again replaces the button; removing it takes it away.
    callback->AddCaptionButton(m_console, L"btn_help", L"帮助", rect, &RecordClick, nullptr);
    EXPECT_FALSE(ButtonWithText(L"使用帮助"));
    ASSERT_EQ(m_panel.Buttons().size(), 1u);
    EXPECT_TRUE(m_panel.ClickButton(L"btn_help"));
    ASSERT_EQ(g_clicks.size(), 2u);
    EXPECT_EQ(g_clicks[1].name, L"btn_help");
    callback->RemoveCaptionButton(m_console, L"btn_help");
    EXPECT_FALSE(ButtonWithText(L"帮助"));
    EXPECT_FALSE(m_panel.ClickButton(L"btn_help"));
}

TEST_F(CaptionTest, SizeChangeFromAnotherThreadArrivesOnTheWindowThread) {
    m_panel.SetConsole(m_console);
    HWND console = m_console;
    PluginWndCallback* callback = m_callback.get();
    // A message sent and not posted would hang here, as this thread handles none while it waits in
    // join.
    std::thread player([callback, console] { callback->OnSourceSizeChanged(console); });
    player.join();
    EXPECT_TRUE(g_notices.empty()) << "posted, not handled on the calling thread";
    DWORD start = GetTickCount();
    MSG msg;
    // The posted message reaches NotifyProc only through this loop. The limit of 5 seconds turns a
    // lost message into a failed test and not a hang.
    while (g_notices.empty() && GetTickCount() - start < 5000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].thread, GetCurrentThreadId());
    EXPECT_EQ(g_notices[0].console, m_console);
}

}  // namespace
