#include "UIManager.h"

#include "UIControl.h"
#include "UIScratch.h"
#include "UIUtil.h"

#include <windowsx.h>

#include <algorithm>

namespace DuiLib {
namespace {

const wchar_t kBuiltinFace[] = L"微软雅黑";
const int kBuiltinSize = 12;

HFONT MakeFont(const std::wstring& name, int size, bool bold, bool underline, bool italic) {
    LOGFONTW font = {};
    font.lfHeight = -size;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(font.lfFaceName, name.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void Erase(std::vector<CControlUI*>& list, CControlUI* control) {
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

void CollectSubtree(CControlUI* control, std::vector<CControlUI*>& out) {
    out.push_back(control);
    control->VisitChildren([&](CControlUI* child) { CollectSubtree(child, out); });
}

// Children first, so that a control's DoInit finds its children ready.
void InitTree(CControlUI* control, std::vector<CControlUI*>& pending) {
    std::vector<CControlUI*> children;
    control->VisitChildren([&](CControlUI* child) { children.push_back(child); });
    for (CControlUI* child : children) InitTree(child, pending);
    pending.push_back(control);
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
    m_bDestroying = true;
    RemoveAllTimers();
    m_hoverChain.clear();
    m_pendingEnter.clear();
    m_pendingLeave.clear();
    m_pEventClick = nullptr;
    delete m_pRoot;
    m_pRoot = nullptr;
    if (m_hDcBack) {
        SelectObject(m_hDcBack, m_hOldBmp);
        DeleteDC(m_hDcBack);
    }
    if (m_hBmpBack) DeleteObject(m_hBmpBack);
    for (FontInfo& font : m_fonts) {
        if (font.font) DeleteObject(font.font);
        if (font.underlineFont) DeleteObject(font.underlineFont);
    }
    if (m_builtinFont) DeleteObject(m_builtinFont);
    if (m_builtinUnderlineFont) DeleteObject(m_builtinUnderlineFont);
    TrimScratchSurfaces();
}

void CPaintManagerUI::Init(HWND hWnd) { m_hWnd = hWnd; }

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
    if (!pControl) return false;
    if (m_pRoot && m_pRoot != pControl) {
        ReapObjects(m_pRoot);
        delete m_pRoot;
    }
    m_pRoot = pControl;
    InitControls(pControl, nullptr);
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    Invalidate();
    return true;
}

void CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
    if (!pControl) return;
    pControl->SetManager(this, pParent, false);
    std::vector<CControlUI*> order;
    InitTree(pControl, order);
    for (CControlUI* control : order) {
        if (control->m_bInited) continue;
        control->m_bInited = true;
        control->DoInit();
    }
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl) {
    if (!pControl) return;
    std::vector<CControlUI*> subtree;
    CollectSubtree(pControl, subtree);
    for (CControlUI* control : subtree) Forget(control);
}

void CPaintManagerUI::Forget(CControlUI* control) {
    Erase(m_hoverChain, control);
    Erase(m_pendingEnter, control);
    Erase(m_pendingLeave, control);
    if (m_pEventClick == control) m_pEventClick = nullptr;
    KillTimer(control);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const {
    return m_pRoot && pstrName ? m_pRoot->FindControlByName(pstrName) : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const { return m_pRoot ? m_pRoot->FindControlAt(pt) : nullptr; }

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const {
    if (!pParent || !pstrName) return nullptr;
    CControlUI* found = nullptr;
    pParent->VisitChildren([&](CControlUI* child) {
        if (!found) found = child->FindControlByName(pstrName);
    });
    return found;
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize.cx = cx;
    m_szInitWindowSize.cy = cy;
}

SIZE CPaintManagerUI::GetClientSize() const {
    RECT rc = {0, 0, 0, 0};
    if (m_hWnd) GetClientRect(m_hWnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// ---- fonts ----

int CPaintManagerUI::AddFont(LPCTSTR name, int size, bool bold, bool underline, bool italic, bool isDefault) {
    FontInfo info{
        name && *name ? name : kBuiltinFace, size > 0 ? size : kBuiltinSize, bold, underline, italic, nullptr, nullptr};
    info.font = MakeFont(info.name, info.size, bold, underline, italic);
    m_fonts.push_back(info);
    int index = static_cast<int>(m_fonts.size()) - 1;
    if (isDefault) m_defaultFont = index;
    return index;
}

HFONT CPaintManagerUI::DefaultFont() {
    if (m_defaultFont >= 0 && m_defaultFont < GetFontCount()) return m_fonts[static_cast<size_t>(m_defaultFont)].font;
    if (!m_builtinFont) m_builtinFont = MakeFont(kBuiltinFace, kBuiltinSize, false, false, false);
    return m_builtinFont;
}

HFONT CPaintManagerUI::GetFont(int index) {
    if (index >= 0 && index < GetFontCount()) return m_fonts[static_cast<size_t>(index)].font;
    return DefaultFont();
}

HFONT CPaintManagerUI::GetUnderlineFont(int index) {
    if (index < 0 || index >= GetFontCount()) index = m_defaultFont;
    if (index >= 0 && index < GetFontCount()) {
        FontInfo& info = m_fonts[static_cast<size_t>(index)];
        if (!info.underlineFont) info.underlineFont = MakeFont(info.name, info.size, info.bold, true, info.italic);
        return info.underlineFont;
    }
    if (!m_builtinUnderlineFont) m_builtinUnderlineFont = MakeFont(kBuiltinFace, kBuiltinSize, false, true, false);
    return m_builtinUnderlineFont;
}

// ---- notifications ----

void CPaintManagerUI::AddNotifier(INotifyUI* pNotifier) {
    if (pNotifier && std::find(m_notifiers.begin(), m_notifiers.end(), pNotifier) == m_notifiers.end())
        m_notifiers.push_back(pNotifier);
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier) {
    m_notifiers.erase(std::remove(m_notifiers.begin(), m_notifiers.end(), pNotifier), m_notifiers.end());
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam) {
    TNotifyUI msg;
    msg.sType = pstrMessage;
    msg.pSender = pControl;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
    msg.dwTimestamp = GetTickCount();
    msg.ptMouse = m_ptLastMouse;
    // A notifier may remove itself (or others) while it handles the message.
    std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) {
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) notifier->Notify(msg);
    }
}

// ---- timers ----

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) {
    if (!pControl || !m_hWnd || m_bDestroying || !IsWindow(m_hWnd)) return false;
    for (TimerInfo& timer : m_timers) {
        if (timer.control == pControl && timer.id == nTimerID) {
            return ::SetTimer(m_hWnd, timer.winId, uElapse, nullptr) != 0;  // restarts it
        }
    }
    UINT_PTR winId = m_nextTimerId++;
    if (!::SetTimer(m_hWnd, winId, uElapse, nullptr)) return false;
    m_timers.push_back(TimerInfo{pControl, nTimerID, winId});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->control == pControl && it->id == nTimerID) {
            if (m_hWnd) ::KillTimer(m_hWnd, it->winId);
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->control == pControl) {
            if (m_hWnd) ::KillTimer(m_hWnd, it->winId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (const TimerInfo& timer : m_timers) {
        if (m_hWnd) ::KillTimer(m_hWnd, timer.winId);
    }
    m_timers.clear();
}

// ---- layout and paint ----

void CPaintManagerUI::Invalidate(const RECT& rcItem) {
    if (m_hWnd && !m_bLayingOut) ::InvalidateRect(m_hWnd, &rcItem, FALSE);
}

void CPaintManagerUI::Invalidate() {
    if (m_hWnd && !m_bLayingOut) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPaintManagerUI::UpdateNow() {
    if (m_hWnd) ::UpdateWindow(m_hWnd);
}

// The whole tree is laid out again; the caller repaints the whole client area.
bool CPaintManagerUI::LayOut(const RECT& client) {
    if (!m_bUpdateNeeded || !m_pRoot || ui::IsRectEmptyOrNegative(client)) return false;
    m_bUpdateNeeded = false;
    m_bLayingOut = true;
    m_pRoot->SetPos(client, false);
    m_bLayingOut = false;
    return true;
}

void CPaintManagerUI::UpdateLayout() {
    RECT client = {0, 0, 0, 0};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    if (LayOut(client)) Invalidate();
}

bool CPaintManagerUI::EnsureBackBuffer(int cx, int cy) {
    if (m_hBmpBack && m_szBack.cx == cx && m_szBack.cy == cy) return true;
    if (m_hDcBack) {
        SelectObject(m_hDcBack, m_hOldBmp);
        DeleteDC(m_hDcBack);
        m_hDcBack = nullptr;
    }
    if (m_hBmpBack) DeleteObject(m_hBmpBack);
    m_hBmpBack = CRenderEngine::CreateARGB32Bitmap(nullptr, cx, cy, nullptr);
    if (!m_hBmpBack) return false;
    m_hDcBack = CreateCompatibleDC(nullptr);
    if (!m_hDcBack) return false;
    m_hOldBmp = SelectObject(m_hDcBack, m_hBmpBack);
    m_szBack = SIZE{cx, cy};
    return true;
}

void CPaintManagerUI::Paint(HDC hDC, const RECT& rcPaint) {
    SIZE client = GetClientSize();
    if (!m_pRoot || !EnsureBackBuffer(client.cx, client.cy)) return;
    // Transparent black under everything, so that alpha painting starts clean.
    PatBlt(m_hDcBack, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top, BLACKNESS);
    int saved = SaveDC(m_hDcBack);
    IntersectClipRect(m_hDcBack, rcPaint.left, rcPaint.top, rcPaint.right, rcPaint.bottom);
    m_pRoot->DoPaint(m_hDcBack, rcPaint);
    RestoreDC(m_hDcBack, saved);
    GdiFlush();
    BitBlt(hDC, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top, m_hDcBack,
           rcPaint.left, rcPaint.top, SRCCOPY);
}

void CPaintManagerUI::Render(HDC hDC) {
    RECT client = {0, 0, 0, 0};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    if (!hDC || ui::IsRectEmptyOrNegative(client)) return;
    LayOut(client);
    Paint(hDC, client);
}

// ---- pointer ----

void CPaintManagerUI::DispatchTo(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam) {
    if (!control) return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    control->Event(event);
}

void CPaintManagerUI::UpdateHover(POINT pt, bool pointerInside) {
    std::vector<CControlUI*> chain;
    for (CControlUI* c = pointerInside ? FindControl(pt) : nullptr; c; c = c->GetParent()) chain.push_back(c);
    std::reverse(chain.begin(), chain.end());
    size_t common = 0;
    while (common < chain.size() && common < m_hoverChain.size() && chain[common] == m_hoverChain[common]) ++common;
    m_pendingLeave.assign(m_hoverChain.begin() + static_cast<std::ptrdiff_t>(common), m_hoverChain.end());
    m_pendingEnter.assign(chain.begin() + static_cast<std::ptrdiff_t>(common), chain.end());
    m_hoverChain = chain;
    // Innermost leaves first, then outermost enters first.
    while (!m_pendingLeave.empty()) {
        CControlUI* control = m_pendingLeave.back();
        m_pendingLeave.pop_back();
        DispatchTo(control, UIEVENT_MOUSELEAVE, pt, 0, 0);
    }
    while (!m_pendingEnter.empty()) {
        CControlUI* control = m_pendingEnter.front();
        m_pendingEnter.erase(m_pendingEnter.begin());
        DispatchTo(control, UIEVENT_MOUSEENTER, pt, 0, 0);
    }
}

void CPaintManagerUI::RefreshHover() {
    if (m_bMouseInside) UpdateHover(m_ptLastMouse, true);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (!m_hWnd) return false;
    switch (uMsg) {
    case WM_ERASEBKGND: lRes = 1; return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT client;
        GetClientRect(m_hWnd, &client);
        if (m_pRoot && !ui::IsRectEmptyOrNegative(client)) {
            bool relaid = LayOut(client);
            if (m_bFirstLayout) {
                m_bFirstLayout = false;
                SendNotify(m_pRoot, L"windowinit");
                LayOut(client);
                relaid = true;
            }
            Paint(dc, relaid ? client : ps.rcPaint);
        }
        EndPaint(m_hWnd, &ps);
        lRes = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        Render(reinterpret_cast<HDC>(wParam));
        lRes = 0;
        return true;
    case WM_SIZE:
        m_bUpdateNeeded = true;
        Invalidate();
        return false;
    case WM_TIMER:
        for (const TimerInfo& timer : m_timers) {
            if (timer.winId == wParam) {
                DispatchTo(timer.control, UIEVENT_TIMER, m_ptLastMouse, timer.id, 0);
                break;  // the handler may have changed the timer list
            }
        }
        lRes = 0;
        return true;
    case WM_MOUSEMOVE: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        m_ptLastMouse = pt;
        if (!m_bMouseTracking) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
            m_bMouseTracking = TrackMouseEvent(&track) != FALSE;
        }
        m_bMouseInside = true;
        UpdateHover(pt, true);
        CControlUI* target = m_pEventClick ? m_pEventClick : FindControl(pt);
        DispatchTo(target, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
        lRes = 0;
        return true;
    }
    case WM_MOUSELEAVE: {
        m_bMouseTracking = false;
        // A leave can arrive late, after the pointer came back: then keep the hover.
        POINT cursor;
        RECT client;
        GetClientRect(m_hWnd, &client);
        if (GetCursorPos(&cursor) && WindowFromPoint(cursor) == m_hWnd && ScreenToClient(m_hWnd, &cursor) &&
            PtInRect(&client, cursor)) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
            m_bMouseTracking = TrackMouseEvent(&track) != FALSE;
        } else {
            m_bMouseInside = false;
            UpdateHover(m_ptLastMouse, false);
        }
        lRes = 0;
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A window that is pressed on takes the keyboard, as a control would.
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        m_ptLastMouse = pt;
        m_bMouseInside = true;
        UpdateHover(pt, true);
        CControlUI* target = FindControl(pt);
        if (target && target->IsEnabled()) {
            m_pEventClick = target;
            SetCapture(m_hWnd);
            DispatchTo(target, UIEVENT_BUTTONDOWN, pt, wParam, lParam);
        }
        lRes = 0;
        return true;
    }
    case WM_LBUTTONUP: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        m_ptLastMouse = pt;
        CControlUI* target = m_pEventClick;
        m_pEventClick = nullptr;
        if (GetCapture() == m_hWnd) ReleaseCapture();
        DispatchTo(target, UIEVENT_BUTTONUP, pt, wParam, lParam);
        lRes = 0;
        return true;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse in the middle of a press: no click.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd && m_pEventClick) {
            CControlUI* target = m_pEventClick;
            m_pEventClick = nullptr;
            DispatchTo(target, UIEVENT_BUTTONUP, POINT{-1, -1}, 0, 0);
        }
        return false;
    case WM_MOUSEWHEEL: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(m_hWnd, &pt);
        DispatchTo(FindControl(pt), UIEVENT_SCROLLWHEEL, pt, wParam, 0);
        lRes = 0;
        return true;
    }
    case WM_DESTROY:
        RemoveAllTimers();
        m_hoverChain.clear();
        m_pEventClick = nullptr;
        return false;
    default: return false;
    }
}

}  // namespace DuiLib
