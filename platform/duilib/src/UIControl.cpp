/*
 * Implements what the control classes share: geometry, visibility, attributes, painting and hit
 * testing. Setters store a value and then ask for a repaint or a new layout through Invalidate,
 * NeedUpdate or NeedParentUpdate, which do nothing while no manager is attached. DoPaint runs a
 * fixed series of Paint steps, so a derived class can replace one step and keep the rest. Mouse
 * presses, releases and wheel turns that end up in DoEvent climb to the parent.
 */
#include "UIControl.h"

#include "UIManager.h"
#include "UIRender.h"
#include "UIUtil.h"

namespace DuiLib {
namespace {

// Rounded corners clip everything the control paints itself.
HRGN RoundClip(HDC hDC, const RECT& rc, SIZE round) {
    // Clip regions use device units, so the logical corners are converted first. The extra 1 makes
    // up for the right and bottom edge the region leaves out. The caller must delete the region.
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    LPtoDP(hDC, corners, 2);
    return CreateRoundRectRgn(corners[0].x, corners[0].y, corners[1].x + 1, corners[1].y + 1, round.cx, round.cy);
}

}  // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // The manager is handed raw pointers to controls, for timers and notifications among others,
    // so it has to hear of the destruction.
    if (m_pManager) m_pManager->Forget(this);
}

LPCTSTR CControlUI::GetClass() const { return L"ControlUI"; }

LPVOID CControlUI::GetInterface(LPCTSTR pstrName) {
    // Callers static_cast the returned void pointer, so a name must stand for exactly one type.
    // Derived classes test their own names first and then ask their base; null means not
    // supported.
    if (ui::Equals(pstrName, L"Control")) return this;
    return nullptr;
}

void CControlUI::SetText(LPCTSTR pstrText) {
    CDuiString text(pstrText);
    if (text == m_sText) return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    if (bInit && pManager) {
        pManager->InitControls(this, pParent);  // comes back here with bInit false
        return;
    }
    // A null manager also lands here when bInit is true, which detaches the control.
    m_pManager = pManager;
    m_pParent = pParent;
}

void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // An inverted rectangle collapses to an empty one: left 10 and right 4 become left 10 and
    // right 10.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    if (EqualRect(&rc, &m_rcItem)) return;
    // The old area is invalidated before the move and the new one after it; without the first call
    // stale pixels would stay behind.
    if (bNeedInvalidate) Invalidate();
    m_rcItem = rc;
    if (bNeedInvalidate) Invalidate();
}

void CControlUI::SetFixedWidth(int cx) {
    if (cx < 0) cx = 0;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    // Zero has a meaning of its own: CListUI::LayoutItems gives a row of height 0 a share of the
    // spare space.
    if (cy < 0) cy = 0;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetPadding(RECT rc) {
    m_rcPadding = rc;
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool bFloat) {
    m_bFloat = bFloat;
    NeedParentUpdate();
}

void CControlUI::SetVisible(bool bVisible) {
    if (m_bVisible == bVisible) return;
    // Must run before the flag changes, because Invalidate ignores a hidden control and the area
    // being vacated would not be repainted.
    Invalidate();
    m_bVisible = bVisible;
    NeedParentUpdate();
}

void CControlUI::SetEnabled(bool bEnable) {
    if (m_bEnabled == bEnable) return;
    m_bEnabled = bEnable;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD dwColor) {
    m_dwBkColor = dwColor;
    Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR pstrImage) {
    m_sBkImage = pstrImage;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD dwColor) {
    m_dwBorderColor = dwColor;
    Invalidate();
}

void CControlUI::SetBorderSize(int nSize) {
    m_nBorderSize = nSize < 0 ? 0 : nSize;
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE cxyRound) {
    m_cxyBorderRound = cxyRound;
    Invalidate();
}

void CControlUI::Invalidate() {
    if (m_pManager && m_bVisible) m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
    if (!m_pManager) return;
    m_pManager->NeedUpdate();
    m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedParentUpdate() {
    if (!m_pManager) return;
    m_pManager->NeedUpdate();
    // A changed size can shift the siblings too, so the whole parent area is repainted.
    m_pManager->Invalidate(m_pParent ? m_pParent->GetPos() : m_rcItem);
}

bool CControlUI::SetTimer(UINT nTimerID, UINT uElapse) {
    return m_pManager && m_pManager->SetTimer(this, nTimerID, uElapse);
}

void CControlUI::KillTimer(UINT nTimerID) {
    if (m_pManager) m_pManager->KillTimer(this, nTimerID);
}

void CControlUI::KillTimer() {
    if (m_pManager) m_pManager->KillTimer(this);
}

CControlUI* CControlUI::FindControlAt(POINT pt) {
    if (!m_bVisible || !PtInRect(&m_rcItem, pt)) return nullptr;
    // A control closed to the mouse answers null, which lets the caller's search go on to other
    // controls at the same point.
    return m_bMouseEnabled ? this : nullptr;
}

CControlUI* CControlUI::FindControlByName(LPCTSTR pstrName) { return pstrName && m_sName == pstrName ? this : nullptr; }

SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_SCROLLWHEEL:
        if (m_pParent) m_pParent->DoEvent(event);
        break;
    default: break;
    }
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    using namespace ui;
    CDuiString name(pstrName);
    if (name == L"name") SetName(pstrValue);
    else if (name == L"text") SetText(pstrValue);
    else if (name == L"width") SetFixedWidth(ParseInt(pstrValue));
    else if (name == L"height") SetFixedHeight(ParseInt(pstrValue));
    else if (name == L"padding") SetPadding(ParseRect(pstrValue));
    else if (name == L"bkcolor") SetBkColor(ParseColor(pstrValue));
    else if (name == L"bordercolor") SetBorderColor(ParseColor(pstrValue));
    else if (name == L"bordersize") SetBorderSize(ParseInt(pstrValue));
    else if (name == L"borderround") SetBorderRound(ParseSize(pstrValue));
    else if (name == L"bkimage") SetBkImage(pstrValue);
    else if (name == L"visible") SetVisible(ParseBool(pstrValue));
    else if (name == L"enabled") SetEnabled(ParseBool(pstrValue));
    else if (name == L"mouse") SetMouseEnabled(ParseBool(pstrValue));
    else if (name == L"float") SetFloat(ParseBool(pstrValue));
    else if (name == L"userdata") SetUserData(pstrValue);
    else if (name == L"pos") {
        m_rcFloatPos = ParseRect(pstrValue);
        // A rectangle with left 10 and right 110 fixes the width at 100. An axis without a
        // positive extent leaves the earlier fixed size alone, and between pos and width the later
        // attribute wins.
        if (m_rcFloatPos.right > m_rcFloatPos.left) m_cxyFixed.cx = m_rcFloatPos.right - m_rcFloatPos.left;
        if (m_rcFloatPos.bottom > m_rcFloatPos.top) m_cxyFixed.cy = m_rcFloatPos.bottom - m_rcFloatPos.top;
    }
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // The overlap is kept in a member because DrawImage reads it during the paint steps below.
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return;
    int saved = 0;
    if (m_cxyBorderRound.cx > 0 && m_cxyBorderRound.cy > 0) {
        saved = SaveDC(hDC);
        if (HRGN round = RoundClip(hDC, m_rcItem, m_cxyBorderRound)) {
            ExtSelectClipRgn(hDC, round, RGN_AND);
            // ExtSelectClipRgn works on a copy of the region, so the handle can go at once.
            DeleteObject(round);
        }
    }
    // The steps run from back to front; a later one covers an earlier one, and the border ends up
    // on top.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    // Takes the round clip off again, or it would also cut whatever is drawn next on the same
    // device context.
    if (saved) RestoreDC(hDC, saved);
}

void CControlUI::PaintBkColor(HDC hDC) { CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBkColor); }

void CControlUI::PaintBkImage(HDC hDC) {
    if (!m_sBkImage.empty()) DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintBorder(HDC hDC) {
    if (m_nBorderSize <= 0 || ColorAlpha(m_dwBorderColor) == 0) return;
    const RECT& r = m_rcItem;
    const int s = m_nBorderSize;
    CRenderEngine::DrawColor(hDC, RECT{r.left, r.top, r.right, r.top + s}, m_dwBorderColor);
    CRenderEngine::DrawColor(hDC, RECT{r.left, r.bottom - s, r.right, r.bottom}, m_dwBorderColor);
    // The side strips run between the top and bottom strips, so a translucent colour is not laid
    // over the corners twice. With height 50 and size 2 each side is 46 high.
    CRenderEngine::DrawColor(hDC, RECT{r.left, r.top + s, r.left + s, r.bottom - s}, m_dwBorderColor);
    CRenderEngine::DrawColor(hDC, RECT{r.right - s, r.top + s, r.right, r.bottom - s}, m_dwBorderColor);
}

bool CControlUI::Activate() { return m_bVisible && m_bEnabled; }

bool CControlUI::DrawImage(HDC hDC, const CDuiString& descriptor) {
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, descriptor.c_str());
}

}  // namespace DuiLib
