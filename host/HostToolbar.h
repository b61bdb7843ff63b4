// The toolbar along the top of the host window: start and stop pushing, the
// stream platform, the capture type with its flag, and a status text. Its
// controls are children of the main window, which receives their
// notifications; Command() tells it which action a WM_COMMAND stands for.
#pragma once

#include <windows.h>

#include <string>

enum class ToolbarAction { None, TogglePush, Platform, Capture };

class CHostToolbar {
public:
    CHostToolbar() = default;
    ~CHostToolbar();

    bool Create(HWND parent, const RECT& rect);
    void Move(const RECT& rect);
    ToolbarAction Command(WPARAM wParam, LPARAM lParam) const;

    void ShowPushing(bool pushing);
    void ShowPlatform(int platform);
    int Platform() const;
    int CaptureType() const;
    bool CaptureFlag() const;
    void SetStatus(const std::wstring& text);

    CHostToolbar(const CHostToolbar&) = delete;
    CHostToolbar& operator=(const CHostToolbar&) = delete;

private:
    HWND Control(const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int width, int height);

    HWND m_parent = nullptr;
    HWND m_push = nullptr;
    HWND m_platform = nullptr;
    HWND m_capture = nullptr;
    HWND m_flag = nullptr;
    HWND m_status = nullptr;
    HWND m_labels[2] = {nullptr, nullptr};
    HFONT m_font = nullptr;
};
