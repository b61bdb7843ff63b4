// A real toolkit window for the tests, built from markup or from the test
// skin package (resource "ZIPRES" 101 of the test program), with mouse input
// at client points and pixels read back through PrintWindow.
#pragma once

#include <UIlib.h>

#include "MessagePump.h"

#include <functional>
#include <string>
#include <vector>

namespace duitest {

// Where TestWindow::Open puts its windows (screen coordinates).
extern const int kLeft, kTop;

using testing_support::Drain;
using testing_support::PumpFor;
using testing_support::PumpUntil;

// Pixels of a client area, 0x00RRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> rgb;
    DWORD At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    // How many pixels of the rectangle are within `tolerance` of the colour.
    int Count(const RECT& rc, DWORD color, int tolerance = 8) const;
};
int Red(DWORD rgb);
int Green(DWORD rgb);
int Blue(DWORD rgb);
// Each channel within tolerance.
bool Near(DWORD rgb, DWORD expected, int tolerance = 8);

class TestWindow : public DuiLib::WindowImplBase {
public:
    using Factory = std::function<DuiLib::CControlUI*(const std::wstring& tag)>;

    // skin: markup, or the name of a layout in the test package.
    explicit TestWindow(std::wstring skin, Factory factory = Factory());
    ~TestWindow() override;

    // Creates the window at (kLeft, kTop) with that client size, shows it and waits
    // for its first paint.
    bool Open(int cx = 300, int cy = 200);
    HWND Hwnd() const { return m_hWnd; }
    DuiLib::CPaintManagerUI& Manager() { return m_PaintManager; }
    template <class T = DuiLib::CControlUI>
    T* Find(const wchar_t* name) {
        return static_cast<T*>(m_PaintManager.FindControl(name));
    }

    Pixels Capture();
    // Pointer input at client coordinates: the cursor is put there and the
    // message posted; the queue is run afterwards.
    void MoveTo(int x, int y);
    void MoveTo(POINT pt) { MoveTo(pt.x, pt.y); }
    void Press(int x, int y);
    void Release(int x, int y);
    void Click(POINT pt);
    void Wheel(int x, int y, int delta);
    static POINT Center(DuiLib::CControlUI* control);

    // "type:sender name" of every notification, in order.
    std::vector<std::wstring> notes;
    int initWindowCalls = 0;
    std::vector<std::wstring> clicked;  // senders seen by OnClick
    std::vector<std::wstring> customTagsAsked;
    using DuiLib::WindowImplBase::AddNotifyHandler;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skin.c_str(); }
    LPCTSTR GetWindowClassName() const override { return L"DuiTestWindow"; }
    DuiLib::UILIB_RESOURCETYPE GetResourceType() const override { return DuiLib::UILIB_ZIPRESOURCE; }
    LPCTSTR GetResourceID() const override { return MAKEINTRESOURCEW(101); }
    void InitWindow() override { ++initWindowCalls; }
    void OnClick(DuiLib::TNotifyUI& msg) override { clicked.push_back(msg.pSender->GetName()); }
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

private:
    std::wstring m_skin;
    Factory m_factory;
};

// A container that records the events it gets ("enter", "leave", "down",
// "up", "wheel", "timer:<id>"), for the pointer and timer tests.
class CProbeUI : public DuiLib::CContainerUI {
public:
    LPCTSTR GetClass() const override { return L"ProbeUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void DoEvent(DuiLib::TEventUI& event) override;
    std::vector<std::wstring> events;
    int Count(const std::wstring& event) const;
};

}  // namespace duitest
