// Native windows: CWindowWnd wraps one HWND; WindowImplBase is a window whose
// content is a control tree built from a skin layout.
#pragma once

#include "UIDlgBuilder.h"
#include "UIManager.h"

#include <functional>
#include <vector>

namespace DuiLib {

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;

    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registers the class (GetWindowClassName, module CPaintManagerUI::GetInstance()
    // or the program) and creates the window; the object must outlive it.
    // nullptr on failure.
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    // SW_SHOWNORMAL (SW_SHOWNOACTIVATE without focus) or SW_HIDE.
    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Posts WM_CLOSE.
    void Close(UINT nRet = IDOK);
    void CenterWindow();
    void ResizeClient(int cx = -1, int cy = -1);
    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual UINT GetClassStyle() const { return 0; }
    // Every message of the window; the default is DefWindowProc.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The last message (WM_NCDESTROY) has been handled; the handle is gone.
    virtual void OnFinalMessage(HWND hWnd) {}

    static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};

// A window built from a skin. On WM_CREATE it sets the resource folder to the
// module's folder followed by GetSkinFolder(), opens the skin package the first
// time one is needed (UILIB_ZIPRESOURCE: resource "ZIPRES" GetResourceID() of
// CPaintManagerUI::GetInstance(); later windows share it), builds GetSkinFile()
// with this window as the builder callback, attaches the tree and calls
// InitWindow(). A skin that does not build is reported in a message box and
// leaves the window empty.
//
// Message order: MessageHandler, then the built-in handlers (OnCreate, OnClose,
// OnDestroy, OnSize, OnSysCommand, ...), then HandleCustomMessage, then the
// paint manager, then DefWindowProc.
class WindowImplBase : public CWindowWnd, public INotifyUI, public IDialogBuilderCallback {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override = default;

    // Notification entry: runs the matching entries of the notification map, then
    // calls OnClick for "click".
    void Notify(TNotifyUI& msg) override;
    // Builder callback for custom tags; nullptr lets the toolkit build its own.
    CControlUI* CreateControl(LPCTSTR pstrClass) override { return nullptr; }

    CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

protected:
    virtual CDuiString GetSkinFolder() = 0;
    virtual CDuiString GetSkinFile() = 0;
    virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
    // MAKEINTRESOURCE(id) of the "ZIPRES" resource for UILIB_ZIPRESOURCE.
    virtual LPCTSTR GetResourceID() const { return nullptr; }
    // Archive file under the resource folder for UILIB_ZIP.
    virtual CDuiString GetZIPFileName() const { return CDuiString(); }

    // Called once the skin is built and attached.
    virtual void InitWindow() {}
    virtual void OnClick(TNotifyUI& msg) {}
    // The base removes its notifier; derived windows that delete themselves call
    // it first.
    void OnFinalMessage(HWND hWnd) override;

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // First look at every message; set bHandled to answer it.
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Messages no built-in handler took; bHandled starts false.
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // Default: not handled (DefWindowProc destroys the window).
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // Default: not handled (DefWindowProc).
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    // The notification map: handler runs for notifications of that type whose
    // sender has that name (nullptr or empty: any sender).
    void AddNotifyHandler(LPCTSTR type, LPCTSTR controlName, std::function<void(TNotifyUI&)> handler);

    CPaintManagerUI m_PaintManager;

private:
    struct NotifyEntry {
        CDuiString type;
        CDuiString control;
        std::function<void(TNotifyUI&)> handler;
    };
    bool LoadSkinPackage();
    std::vector<NotifyEntry> m_notifyMap;
};

}  // namespace DuiLib
