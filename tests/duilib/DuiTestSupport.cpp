#include "DuiTestSupport.h"

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace duitest {
namespace {

// GDI+ is the application's to start; the toolkit reads its package from the
// test program's resources.
class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace

// Away from the corner where other test programs on the same display tend to
// put their windows.
const int kLeft = 620, kTop = 420;

int Pixels::Count(const RECT& rc, DWORD color, int tolerance) const {
    int count = 0;
    for (int y = std::max<int>(rc.top, 0); y < std::min<int>(rc.bottom, height); ++y) {
        for (int x = std::max<int>(rc.left, 0); x < std::min<int>(rc.right, width); ++x) {
            if (Near(At(x, y), color, tolerance)) ++count;
        }
    }
    return count;
}

int Red(DWORD rgb) { return (rgb >> 16) & 0xFF; }
int Green(DWORD rgb) { return (rgb >> 8) & 0xFF; }
int Blue(DWORD rgb) { return rgb & 0xFF; }

bool Near(DWORD rgb, DWORD expected, int tolerance) {
    return std::abs(Red(rgb) - Red(expected)) <= tolerance && std::abs(Green(rgb) - Green(expected)) <= tolerance &&
           std::abs(Blue(rgb) - Blue(expected)) <= tolerance;
}

TestWindow::TestWindow(std::wstring skin, Factory factory) : m_skin(std::move(skin)), m_factory(std::move(factory)) {}

TestWindow::~TestWindow() {
    if (m_hWnd) DestroyWindow(m_hWnd);
    Drain();
}

bool TestWindow::Open(int cx, int cy) {
    if (!Create(nullptr, L"toolkit test", WS_POPUP, WS_EX_TOPMOST, kLeft, kTop, cx, cy)) return false;
    // Not activated: Wine leaves such a window to itself instead of a window
    // manager, and does not wait for one when it goes.
    ShowWindow(true, false);
    UpdateWindow(m_hWnd);
    Drain();
    return true;
}

void TestWindow::Notify(DuiLib::TNotifyUI& msg) {
    notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString()));
    WindowImplBase::Notify(msg);
}

DuiLib::CControlUI* TestWindow::CreateControl(LPCTSTR pstrClass) {
    customTagsAsked.push_back(pstrClass);
    return m_factory ? m_factory(pstrClass) : nullptr;
}

Pixels TestWindow::Capture() {
    Pixels pixels;
    RECT client;
    GetClientRect(m_hWnd, &client);
    pixels.width = client.right;
    pixels.height = client.bottom;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BYTE* bits = nullptr;
    HBITMAP bitmap = DuiLib::CRenderEngine::CreateARGB32Bitmap(screen, pixels.width, pixels.height, &bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PrintWindow(m_hWnd, dc, PW_CLIENTONLY);
    GdiFlush();
    pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height);
    for (size_t i = 0; i < pixels.rgb.size(); ++i) {
        pixels.rgb[i] = (static_cast<DWORD>(bits[i * 4 + 2]) << 16) | (bits[i * 4 + 1] << 8) | bits[i * 4];
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void TestWindow::MoveTo(int x, int y) {
    POINT screen = {x, y};
    ClientToScreen(m_hWnd, &screen);
    SetCursorPos(screen.x, screen.y);
    ::PostMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Drain();
}

void TestWindow::Press(int x, int y) {
    MoveTo(x, y);
    ::PostMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Drain();
}

void TestWindow::Release(int x, int y) {
    MoveTo(x, y);
    ::PostMessageW(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Drain();
}

void TestWindow::Click(POINT pt) {
    Press(pt.x, pt.y);
    Release(pt.x, pt.y);
}

void TestWindow::Wheel(int x, int y, int delta) {
    MoveTo(x, y);
    POINT screen = {x, y};
    ClientToScreen(m_hWnd, &screen);
    ::PostMessageW(m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                   MAKELPARAM(screen.x, screen.y));
    Drain();
}

POINT TestWindow::Center(DuiLib::CControlUI* control) {
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

LPVOID CProbeUI::GetInterface(LPCTSTR name) {
    if (name && std::wstring(name) == L"Probe") return this;
    return CContainerUI::GetInterface(name);
}

void CProbeUI::DoEvent(DuiLib::TEventUI& event) {
    switch (event.Type) {
    case DuiLib::UIEVENT_MOUSEENTER: events.push_back(L"enter"); break;
    case DuiLib::UIEVENT_MOUSELEAVE: events.push_back(L"leave"); break;
    case DuiLib::UIEVENT_BUTTONDOWN: events.push_back(L"down"); break;
    case DuiLib::UIEVENT_BUTTONUP: events.push_back(L"up"); break;
    case DuiLib::UIEVENT_SCROLLWHEEL: events.push_back(L"wheel"); break;
    case DuiLib::UIEVENT_TIMER: events.push_back(L"timer:" + std::to_wstring(event.wParam)); break;
    default: break;
    }
    CContainerUI::DoEvent(event);
}

int CProbeUI::Count(const std::wstring& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

}  // namespace duitest
