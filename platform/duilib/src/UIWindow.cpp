#include "UIWindow.h"

#include "UIControl.h"

namespace DuiLib {

// ---- CWindowWnd ----

namespace {

HINSTANCE WindowModule() {
    HINSTANCE instance = CPaintManagerUI::GetInstance();
    return instance ? instance : GetModuleHandleW(nullptr);
}

// A class left registered by an earlier copy of this module (a DLL that was
// unloaded and loaded again) points at code that is gone: register it anew.
bool RegisterClassFor(LPCTSTR name, UINT style, WNDPROC proc) {
    HINSTANCE instance = WindowModule();
    WNDCLASSEXW existing = {sizeof(existing)};
    if (GetClassInfoExW(instance, name, &existing)) {
        if (existing.lpfnWndProc == proc) return true;
        UnregisterClassW(name, instance);
    }
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
                        HMENU hMenu) {
    if (m_hWnd) return nullptr;
    LPCTSTR className = GetWindowClassName();
    if (!className || !RegisterClassFor(className, GetClassStyle(), __WndProc)) return nullptr;
    return CreateWindowExW(dwExStyle, className, pstrName ? pstrName : L"", dwStyle, x, y, cx, cy, hwndParent, hMenu,
                           WindowModule(), this);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu) {
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
    if (m_hWnd) ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::Close(UINT nRet) {
    if (m_hWnd) ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow() {
    if (!m_hWnd) return;
    RECT window, area;
    GetWindowRect(m_hWnd, &window);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    if (owner) GetWindowRect(owner, &area);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    int w = window.right - window.left, h = window.bottom - window.top;
    SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    if (!m_hWnd) return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (cx >= 0) rc.right = cx;
    if (cy >= 0) rc.bottom = cy;
    AdjustWindowRectEx(&rc, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        if (self) {
            self->m_hWnd = hWnd;
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY) {
        LRESULT result = self->HandleMessage(uMsg, wParam, lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        self->OnFinalMessage(hWnd);  // may delete the object
        return result;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

// ---- WindowImplBase ----

void WindowImplBase::Notify(TNotifyUI& msg) {
    std::vector<NotifyEntry> entries = m_notifyMap;  // a handler may add entries
    for (const NotifyEntry& entry : entries) {
        if (entry.type != msg.sType) continue;
        if (!entry.control.empty() && (!msg.pSender || msg.pSender->GetName() != entry.control)) continue;
        entry.handler(msg);
    }
    if (msg.sType == L"click") OnClick(msg);
}

void WindowImplBase::AddNotifyHandler(LPCTSTR type, LPCTSTR controlName, std::function<void(TNotifyUI&)> handler) {
    if (!type || !handler) return;
    m_notifyMap.push_back(NotifyEntry{type, controlName, std::move(handler)});
}

void WindowImplBase::OnFinalMessage(HWND hWnd) { m_PaintManager.RemoveNotifier(this); }

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    bool filtered = false;
    LRESULT lRes = MessageHandler(uMsg, wParam, lParam, filtered);
    if (filtered) return lRes;

    BOOL bHandled = TRUE;
    switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = FALSE; break;
    }
    if (bHandled) return lRes;

    bHandled = FALSE;
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

bool WindowImplBase::LoadSkinPackage() {
    switch (GetResourceType()) {
    case UILIB_ZIPRESOURCE:
        return CPaintManagerUI::HasResourceZip() || CPaintManagerUI::LoadResourceZip(L"ZIPRES", GetResourceID());
    case UILIB_ZIP: {
        if (CPaintManagerUI::HasResourceZip()) return true;
        std::string bytes;
        CDuiString name = GetZIPFileName();
        return CPaintManagerUI::LoadResourceFile(name.c_str(), bytes) &&
               CPaintManagerUI::SetResourceZip(bytes.data(), bytes.size());
    }
    default: return true;
    }
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = TRUE;
    m_PaintManager.Init(m_hWnd);
    CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + GetSkinFolder()).c_str());
    CDuiString file = GetSkinFile();
    CDialogBuilder builder;
    CControlUI* root = nullptr;
    CDuiString why = L"the skin package cannot be read";
    if (LoadSkinPackage()) {
        root = builder.Create(file.c_str(), nullptr, this, &m_PaintManager);
        why = builder.GetLastError();
    }
    if (!root) {
        CDuiString text = L"Loading the skin failed: " + file + L" (" + why + L")";
        MessageBoxW(m_hWnd, text.c_str(), L"DuiLib", MB_OK | MB_ICONERROR);
        return 0;
    }
    m_PaintManager.AttachDialog(root);
    m_PaintManager.AddNotifier(this);
    // The layout's size applies to a window created without one.
    SIZE init = m_PaintManager.GetInitSize();
    RECT window;
    GetWindowRect(m_hWnd, &window);
    if (window.right == window.left && window.bottom == window.top && init.cx > 0 && init.cy > 0) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, init.cx, init.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

}  // namespace DuiLib
