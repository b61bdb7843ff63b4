#include "HostToolbar.h"

namespace {

enum { kPushId = 101, kPlatformId = 102, kCaptureId = 103, kFlagId = 104, kStatusId = 105 };
const int kRowTop = 8;
const int kRowHeight = 24;
const int kCaptureTypes = 4;
const wchar_t* const kPlatformNames[] = {L"0 maker's platform", L"1 custom", L"2 other"};

}  // namespace

CHostToolbar::~CHostToolbar() {
    if (m_font) DeleteObject(m_font);
}

HWND CHostToolbar::Control(const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int width, int height) {
    HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, kRowTop, width, height, m_parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return control;
}

bool CHostToolbar::Create(HWND parent, const RECT& rect) {
    m_parent = parent;
    m_font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    int x = rect.left + 8;
    m_push = Control(L"BUTTON", L"Start pushing", BS_PUSHBUTTON | WS_TABSTOP, kPushId, x, 110, kRowHeight);
    x += 122;
    m_labels[0] = Control(L"STATIC", L"Platform", SS_RIGHT | SS_CENTERIMAGE, 0, x, 56, kRowHeight);
    x += 60;
    m_platform = Control(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kPlatformId, x, 150, 200);
    for (const wchar_t* name : kPlatformNames)
        SendMessageW(m_platform, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(m_platform, CB_SETCURSEL, 0, 0);
    x += 162;
    m_labels[1] = Control(L"STATIC", L"Capture type", SS_RIGHT | SS_CENTERIMAGE, 0, x, 80, kRowHeight);
    x += 84;
    m_capture = Control(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kCaptureId, x, 60, 200);
    for (int type = 0; type < kCaptureTypes; ++type)
        SendMessageW(m_capture, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(type).c_str()));
    SendMessageW(m_capture, CB_SETCURSEL, 0, 0);
    x += 68;
    m_flag = Control(L"BUTTON", L"flag", BS_AUTOCHECKBOX | WS_TABSTOP, kFlagId, x, 50, kRowHeight);
    x += 62;
    m_status = Control(L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kStatusId, x,
                       rect.right - x - 8 > 40 ? rect.right - x - 8 : 40, kRowHeight);
    return m_push && m_platform && m_capture && m_flag && m_status;
}

void CHostToolbar::Move(const RECT& rect) {
    if (!m_status) return;
    RECT status;
    GetWindowRect(m_status, &status);
    MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&status), 2);
    int width = rect.right - status.left - 8;
    SetWindowPos(m_status, nullptr, 0, 0, width > 40 ? width : 40, kRowHeight, SWP_NOMOVE | SWP_NOZORDER);
}

ToolbarAction CHostToolbar::Command(WPARAM wParam, LPARAM) const {
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kPushId && code == BN_CLICKED) return ToolbarAction::TogglePush;
    if (id == kPlatformId && code == CBN_SELCHANGE) return ToolbarAction::Platform;
    if ((id == kCaptureId && code == CBN_SELCHANGE) || (id == kFlagId && code == BN_CLICKED))
        return ToolbarAction::Capture;
    return ToolbarAction::None;
}

void CHostToolbar::ShowPushing(bool pushing) {
    if (m_push) SetWindowTextW(m_push, pushing ? L"Stop pushing" : L"Start pushing");
}

void CHostToolbar::ShowPlatform(int platform) {
    if (m_platform) SendMessageW(m_platform, CB_SETCURSEL, static_cast<WPARAM>(platform), 0);
}

int CHostToolbar::Platform() const {
    LRESULT selected = m_platform ? SendMessageW(m_platform, CB_GETCURSEL, 0, 0) : 0;
    return selected == CB_ERR ? 0 : static_cast<int>(selected);
}

int CHostToolbar::CaptureType() const {
    LRESULT selected = m_capture ? SendMessageW(m_capture, CB_GETCURSEL, 0, 0) : 0;
    return selected == CB_ERR ? 0 : static_cast<int>(selected);
}

bool CHostToolbar::CaptureFlag() const { return m_flag && SendMessageW(m_flag, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CHostToolbar::SetStatus(const std::wstring& text) {
    if (m_status) SetWindowTextW(m_status, text.c_str());
}
