// Basic types of the toolkit: its string, the notification and event records,
// and the kinds of skin storage a window can ask for.
#pragma once

#include <windows.h>

#include <string>

namespace DuiLib {

class CControlUI;

// Wide text as the toolkit hands it around (a std::wstring with a few helpers).
class CDuiString : public std::wstring {
public:
    CDuiString() = default;
    CDuiString(const wchar_t* text) : std::wstring(text ? text : L"") {}
    CDuiString(const std::wstring& text) : std::wstring(text) {}
    const wchar_t* GetData() const { return c_str(); }
    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
};

// Where a window finds its skin (WindowImplBase::GetResourceType).
enum UILIB_RESOURCETYPE {
    UILIB_FILE = 1,         // loose files under the resource folder
    UILIB_ZIP = 2,          // a ZIP file under the resource folder (GetZIPFileName)
    UILIB_RESOURCE = 3,     // not offered: treated as UILIB_FILE
    UILIB_ZIPRESOURCE = 4,  // a ZIP archive held as resource "ZIPRES" of the toolkit's module
};

// A notification a control sends to the window's notifiers ("click",
// "windowinit", "itemselect", "selectchanged", ...).
struct TNotifyUI {
    CDuiString sType;
    CDuiString sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Receivers of notifications (a window registers itself with its paint manager).
class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Events the paint manager delivers to controls (CControlUI::DoEvent).
enum UIEVENT {
    UIEVENT__FIRST = 1,
    UIEVENT_MOUSEMOVE,    // pointer moved over the control (or anywhere while it holds the capture)
    UIEVENT_MOUSEENTER,   // the pointer came over the control or one of its descendants
    UIEVENT_MOUSELEAVE,   // the pointer is no longer over the control nor any descendant
    UIEVENT_BUTTONDOWN,   // left button pressed on the control; it now holds the capture
    UIEVENT_BUTTONUP,     // left button released; sent to the control that got the press
    UIEVENT_SCROLLWHEEL,  // wParam: the WM_MOUSEWHEEL wParam (GET_WHEEL_DELTA_WPARAM applies)
    UIEVENT_TIMER,        // wParam: the id given to SetTimer
    UIEVENT__LAST,
};

// One event. ptMouse is in client coordinates of the window.
struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Colours are 0xAARRGGBB; 0 means "not set".
inline BYTE ColorAlpha(DWORD argb) { return static_cast<BYTE>(argb >> 24); }

}  // namespace DuiLib
