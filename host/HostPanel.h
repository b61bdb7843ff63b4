// The plug-in's panel in the host window: a caption bar with a text and the
// plug-in's buttons, and under it the area where the plug-in's console window
// stands. The console is a pop-up window of its own (owned by the host
// window), so the panel keeps it over its area when the host window moves.
// Lives on the user-interface thread.
#pragma once

#include <OBSApi.h>

#include <string>
#include <vector>

struct CaptionButtonInfo {
    std::wstring name;
    std::wstring text;
    RECT rect;    // in caption-bar coordinates
    HWND window;  // the button control
};

class CHostPanel {
public:
    CHostPanel() = default;
    ~CHostPanel();

    // A child window of `parent` at `rect` (parent client coordinates) whose
    // console area is `consoleSize`.
    bool Create(HWND parent, const RECT& rect, SIZE consoleSize);
    HWND Window() const { return m_window; }
    void Move(const RECT& rect);

    void SetCaption(const std::wstring& text);
    std::wstring Caption() const;
    // A button of that name is replaced. The click function runs on this
    // thread with (1, name, context) when the button is clicked.
    bool AddButton(const std::wstring& name, const std::wstring& text, const RECT& rect, CAPTIONBUTTONPROC click,
                   void* context);
    bool RemoveButton(const std::wstring& name);
    std::vector<CaptionButtonInfo> Buttons() const;
    // Clicks the named button as a person would (its control gets BM_CLICK).
    bool ClickButton(const std::wstring& name);

    void SetConsole(HWND console);
    HWND Console() const { return m_console; }
    void ShowConsole(bool show);
    // Where the console stands, in screen coordinates.
    RECT ConsoleScreenRect() const;
    void PlaceConsole();
    // Shown in the console area while there is no console.
    void SetEmptyNote(const std::wstring& text);

    CHostPanel(const CHostPanel&) = delete;
    CHostPanel& operator=(const CHostPanel&) = delete;

private:
    struct Button {
        CaptionButtonInfo info;
        CAPTIONBUTTONPROC click;
        void* context;  // kept, as the host's interface says, and not passed to the click
        int id;
    };

    template <typename T>
    friend LRESULT RouteToObject(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnWindowGone();
    void Paint();
    void OnCommand(int id, int code);

    HWND m_window = nullptr;
    HWND m_captionLabel = nullptr;
    HWND m_console = nullptr;
    HFONT m_font = nullptr;
    HBRUSH m_captionBrush = nullptr;
    SIZE m_consoleSize = {0, 0};
    std::vector<Button> m_buttons;
    int m_nextId = 1000;
    std::wstring m_emptyNote;
};
