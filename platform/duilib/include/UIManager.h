// The paint manager: one per window. It owns the window's control tree, lays it
// out and paints it (double-buffered), turns mouse and timer messages into
// control events, and delivers notifications. Its static part says where the
// toolkit finds its module, its resource folder and its skin package.
#pragma once

#include "UIDefine.h"
#include "UIRender.h"

#include <map>
#include <string>
#include <vector>

namespace DuiLib {

class CControlUI;

class CPaintManagerUI {
public:
    CPaintManagerUI();
    // Kills the timers and deletes the control tree.
    ~CPaintManagerUI();

    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // --- process-wide ---
    // The module whose resources hold the skin packages.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // The folder of GetInstance()'s file, with a trailing backslash.
    static CDuiString GetInstancePath();
    // Folder the skin paths are relative to (ends with a backslash).
    static void SetResourcePath(LPCWSTR path);
    static LPCWSTR GetResourcePath();
    // The skin package: a copy of a ZIP archive in memory. Entry names are
    // looked up with "\" read as "/". false when the bytes are no archive.
    static bool SetResourceZip(const void* data, size_t size);
    // Reads the archive from resource (type, id) of GetInstance(); false when missing.
    static bool LoadResourceZip(LPCTSTR type, LPCTSTR id);
    static bool HasResourceZip();
    static void ClearResourceZip();
    // The bytes of a skin file: from the package when there is one, else from the
    // resource folder. false when not found.
    static bool LoadResourceFile(LPCTSTR file, std::string& bytes);
    // A picture of the skin, decoded by GDI+ once and cached (GDI+ must have been
    // started by the application). nullptr when it cannot be read.
    static const TImageInfo* GetImage(LPCTSTR file);

    // --- per window ---
    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWnd; }
    // Makes the tree the window's content (owned from now on) and initialises it.
    bool AttachDialog(CControlUI* pControl);
    CControlUI* GetRoot() const { return m_pRoot; }
    // Sets the manager and parent of a subtree and calls DoInit on each control
    // that was not initialised yet.
    void InitControls(CControlUI* pControl, CControlUI* pParent);
    // Forgets a subtree that leaves the window (hover, capture, timers).
    void ReapObjects(CControlUI* pControl);

    // The first control with that name in tree order (hidden ones included).
    CControlUI* FindControl(LPCTSTR pstrName) const;
    // The innermost visible control taking the mouse at a client point.
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;

    // Window size from the layout ("size"), used when the window was created empty.
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy);
    SIZE GetClientSize() const;

    // Fonts of the layout, by index; GetFont(-1) or an unknown index gives the default.
    int AddFont(LPCTSTR name, int size, bool bold, bool underline, bool italic, bool isDefault);
    HFONT GetFont(int index);
    HFONT GetUnderlineFont(int index);
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
    DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
    void SetDefaultFontColor(DWORD color) { m_dwDefaultFontColor = color; }
    DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
    DWORD GetDefaultLinkFontColor() const { return m_dwDefaultLinkFontColor; }
    void SetDefaultLinkFontColor(DWORD color) { m_dwDefaultLinkFontColor = color; }
    DWORD GetDefaultLinkHoverFontColor() const { return m_dwDefaultLinkHoverFontColor; }
    void SetDefaultLinkHoverFontColor(DWORD color) { m_dwDefaultLinkHoverFontColor = color; }

    // Notifications go to every notifier synchronously, in the order they were added.
    void AddNotifier(INotifyUI* pNotifier);
    void RemoveNotifier(INotifyUI* pNotifier);
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendNotify(TNotifyUI& msg);

    // Control timers (on the window; a control's timer ids are its own).
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    void KillTimer(CControlUI* pControl);
    void RemoveAllTimers();

    // Repaint and relayout requests. Invalidate only marks; UpdateNow paints the
    // marked area at once (synchronous update).
    void Invalidate(const RECT& rcItem);
    void Invalidate();
    void NeedUpdate() { m_bUpdateNeeded = true; }
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void UpdateNow();
    // Lays out now when needed (normally done before each paint).
    void UpdateLayout();
    // Lays out and paints the whole client area into hDC (WM_PRINTCLIENT uses it).
    void Render(HDC hDC);
    // Sends enter and leave events as if the pointer were still at its last
    // position (after the controls under it moved).
    void RefreshHover();

    // The window's message handling for the toolkit: paint, size, timers, mouse
    // (a press also gives the window the keyboard).
    // true when the message was handled (lRes is the answer).
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // The control that got the last button press and has not seen its release.
    CControlUI* GetEventClick() const { return m_pEventClick; }

private:
    struct TimerInfo {
        CControlUI* control;
        UINT id;
        UINT_PTR winId;
    };
    struct FontInfo {
        std::wstring name;
        int size;
        bool bold, underline, italic;
        HFONT font;
        HFONT underlineFont;
    };

    void Paint(HDC hDC, const RECT& rcPaint);
    bool EnsureBackBuffer(int cx, int cy);
    void UpdateHover(POINT pt, bool pointerInside);
    void DispatchTo(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam);
    bool LayOut(const RECT& client);
    void Forget(CControlUI* control);
    HFONT DefaultFont();

    HWND m_hWnd = nullptr;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pEventClick = nullptr;
    std::vector<CControlUI*> m_hoverChain;  // outermost first
    // Controls still to get their leave or enter event (a handler may delete some).
    std::vector<CControlUI*> m_pendingLeave;
    std::vector<CControlUI*> m_pendingEnter;
    std::vector<INotifyUI*> m_notifiers;
    std::vector<TimerInfo> m_timers;
    UINT_PTR m_nextTimerId = 0x1000;
    std::vector<FontInfo> m_fonts;
    int m_defaultFont = -1;
    HFONT m_builtinFont = nullptr;
    HFONT m_builtinUnderlineFont = nullptr;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
    DWORD m_dwDefaultLinkHoverFontColor = 0xFFD3215F;
    SIZE m_szInitWindowSize = {0, 0};
    POINT m_ptLastMouse = {-1, -1};
    bool m_bMouseInside = false;
    bool m_bMouseTracking = false;
    bool m_bUpdateNeeded = false;
    bool m_bFirstLayout = true;
    bool m_bDestroying = false;
    bool m_bLayingOut = false;
    HDC m_hDcBack = nullptr;
    HBITMAP m_hBmpBack = nullptr;
    HGDIOBJ m_hOldBmp = nullptr;
    SIZE m_szBack = {0, 0};

    friend class CControlUI;
};

}  // namespace DuiLib
