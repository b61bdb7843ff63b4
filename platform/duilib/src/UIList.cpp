/*
 * Implements a scrolling list with an optional header and selectable rows. The header is held in
 * m_pHeader, apart from m_items, so methods that walk the children must handle it separately.
 * SetPos splits the area into header and body, and LayoutItems places the rows in m_rcBody,
 * shifted up by m_iScrollPos. A pressed row calls SelectItem on its owner with the index the list
 * gave it. Inserting, removing and moving items must therefore keep m_iCurSel and the row indices
 * in step.
 */
#include "UIList.h"

#include "UIManager.h"
#include "UIRender.h"
#include "UIUtil.h"

#include <algorithm>

namespace DuiLib {
namespace {

const int kDefaultHeaderHeight = 24;
const int kThumbWidth = 4;
const int kMinThumbHeight = 16;
const DWORD kThumbColor = 0x60000000;

// Null for a control that is not a row. The list accepts such items too, but they cannot be
// selected.
CListContainerElementUI* AsListItem(CControlUI* control) {
    return control ? static_cast<CListContainerElementUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

// ---- header ----

LPCTSTR CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }

LPVOID CListHeaderUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"ListHeader")) return this;
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

// ---- list ----

CListUI::~CListUI() { delete m_pHeader; }

LPCTSTR CListUI::GetClass() const { return L"ListUI"; }

LPVOID CListUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"List")) return this;
    return CContainerUI::GetInterface(pstrName);
}

bool CListUI::Add(CControlUI* pControl) {
    if (pControl && pControl->GetInterface(L"ListHeader")) {
        // Adding the current header again is refused; otherwise it would be deleted below and then
        // used.
        if (pControl == m_pHeader) return false;
        if (m_pHeader) {
            // Has to come before the delete, because it is handed the live header.
            if (m_pManager) m_pManager->ReapObjects(m_pHeader);
            delete m_pHeader;
        }
        m_pHeader = static_cast<CListHeaderUI*>(pControl->GetInterface(L"ListHeader"));
        // With a manager the header is initialised now. Without one only the parent is stored, and
        // CListUI::SetManager passes the manager on later.
        m_pHeader->SetManager(m_pManager, this, m_pManager != nullptr);
        NeedUpdate();
        return true;
    }
    return AddAt(pControl, GetCount());
}

bool CListUI::AddAt(CControlUI* pControl, int iIndex) {
    // The index has no meaning for a header and is dropped.
    if (pControl && pControl->GetInterface(L"ListHeader")) return Add(pControl);
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    if (CListContainerElementUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
        // A new row may still carry a selection from elsewhere, which would leave two rows marked.
        item->Select(false);
    }
    // The selection stays with its row: with row 2 selected, an insert at 1 makes it 3. With no
    // selection, -1 is left as it is.
    if (m_iCurSel >= iIndex) ++m_iCurSel;
    Reindex(iIndex);
    return true;
}

bool CListUI::Remove(CControlUI* pControl) {
    if (pControl && pControl == m_pHeader) {
        if (m_pManager) m_pManager->ReapObjects(m_pHeader);
        delete m_pHeader;
        m_pHeader = nullptr;
        NeedUpdate();
        return true;
    }
    return CContainerUI::Remove(pControl);
}

bool CListUI::RemoveAt(int iIndex) {
    if (!GetItemAt(iIndex)) return false;
    // Removing the selected row clears the selection without a notification. With row 5 selected,
    // removing row 2 makes it 4.
    if (m_iCurSel == iIndex) m_iCurSel = -1;
    else if (m_iCurSel > iIndex) --m_iCurSel;
    if (!CContainerUI::RemoveAt(iIndex)) return false;
    Reindex(iIndex);
    return true;
}

void CListUI::RemoveAll() {
    m_iCurSel = -1;
    m_iScrollPos = 0;
    CContainerUI::RemoveAll();
}

bool CListUI::SetItemIndex(CControlUI* pControl, int iNewIndex) {
    if (!CContainerUI::SetItemIndex(pControl, iNewIndex)) return false;
    Reindex(0);
    m_iCurSel = -1;
    for (int i = 0; i < GetCount(); ++i) {
        CListContainerElementUI* item = AsListItem(GetItemAt(i));
        // The rows' own flags survive the move, so the selection is found again from them. If C of
        // A, B, C is selected and moved to the front, m_iCurSel goes from 2 to 0.
        if (item && item->IsSelected()) m_iCurSel = i;
    }
    return true;
}

void CListUI::Reindex(int from) {
    // Positions count all items, so a plain control between two rows leaves a gap in the row
    // indices.
    for (int i = std::max(0, from); i < GetCount(); ++i) {
        if (CListContainerElementUI* item = AsListItem(GetItemAt(i))) item->SetIndex(i);
    }
}

bool CListUI::SelectItem(int iIndex) {
    // Selecting the current row again succeeds without a notification.
    if (iIndex == m_iCurSel) return true;
    CListContainerElementUI* next = AsListItem(GetItemAt(iIndex));
    // Refuses an index that holds no row, while -1 passes and clears the selection.
    if (iIndex >= 0 && !next) return false;
    int old = m_iCurSel;
    if (CListContainerElementUI* previous = AsListItem(GetItemAt(old))) previous->Select(false);
    m_iCurSel = iIndex;
    if (next) next->Select(true);
    // Sent last, when flags and index already agree, so a handler sees the new state. Going from
    // row 1 to row 4 sends 4 and then 1.
    if (m_pManager) m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(iIndex), static_cast<LPARAM>(old));
    return true;
}

int CListUI::GetScrollRange() const {
    // Content of 500 in a body of 200 can scroll by 300; content that fits gives 0.
    return std::max(0, m_iContentHeight - static_cast<int>(m_rcBody.bottom - m_rcBody.top));
}

void CListUI::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, GetScrollRange());
    if (pos == m_iScrollPos) return;
    m_iScrollPos = pos;
    LayoutItems();
    Invalidate();
    // Other rows are under the pointer now.
    if (m_pManager) m_pManager->RefreshHover();
}

void CListUI::EnsureVisible(int iIndex) {
    CControlUI* item = GetItemAt(iIndex);
    if (!item) return;
    const RECT& rc = item->GetPos();
    // Scrolls by just the missing part: with a body from 100 to 300, a row from 290 to 320 moves
    // up by 20. The positions are those of the last layout.
    if (rc.top < m_rcBody.top) SetScrollPos(m_iScrollPos - (m_rcBody.top - rc.top));
    else if (rc.bottom > m_rcBody.bottom) SetScrollPos(m_iScrollPos + (rc.bottom - m_rcBody.bottom));
}

void CListUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    if (bInit && pManager) {
        pManager->InitControls(this, pParent);
        return;
    }
    CContainerUI::SetManager(pManager, pParent, false);
    // The base class does not know m_pHeader, so it is passed the manager here, with the list as
    // its parent.
    if (m_pHeader) m_pHeader->SetManager(pManager, this, false);
}

void CListUI::VisitChildren(const std::function<void(CControlUI*)>& visit) {
    if (m_pHeader) visit(m_pHeader);
    CContainerUI::VisitChildren(visit);
}

void CListUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    // Reads m_rcItem instead of rc because the base call may have corrected an inverted rectangle.
    RECT inner = InnerRect(m_rcItem);
    int headerHeight = 0;
    if (m_pHeader && m_pHeader->IsVisible()) {
        headerHeight = m_pHeader->EstimateSize(SIZE{inner.right - inner.left, inner.bottom - inner.top}).cy;
        // A header without a height gets the default of 24, and the next line caps it at the inner
        // height so that the body cannot become negative.
        if (headerHeight <= 0) headerHeight = kDefaultHeaderHeight;
        headerHeight = std::min<int>(headerHeight, inner.bottom - inner.top);
        m_pHeader->SetPos(RECT{inner.left, inner.top, inner.right, inner.top + headerHeight}, bNeedInvalidate);
    }
    m_rcBody = RECT{inner.left, inner.top + headerHeight, inner.right, inner.bottom};
    LayoutItems();
}

// Like a vertical layout while the items fit; once their fixed heights overflow
// the body, flexible items get nothing and the body scrolls.
void CListUI::LayoutItems() {
    const int bodyWidth = m_rcBody.right - m_rcBody.left;
    const int bodyHeight = m_rcBody.bottom - m_rcBody.top;
    int fixedTotal = 0, flexible = 0;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible() || item->IsFloat()) continue;
        const RECT& pad = item->GetPadding();
        int h = item->EstimateSize(SIZE{bodyWidth, bodyHeight}).cy;
        fixedTotal += pad.top + pad.bottom + std::max(h, 0);
        if (h <= 0) ++flexible;
    }
    fixedTotal += m_iChildPadding * std::max(0, GetCount() - 1);
    // With a body of 300, rows of 50 and 50 and two flexible ones, and no padding, 200 is left and
    // each flexible row gets 100. With 400 in fixed rows nothing is left, and the range becomes
    // 100.
    const int left = std::max(0, bodyHeight - fixedTotal);
    const int share = flexible ? left / flexible : 0;
    m_iContentHeight = fixedTotal + share * flexible;
    // The content may have shrunk or the body grown since the last layout. The member is set
    // directly because SetScrollPos would call this method again.
    m_iScrollPos = std::clamp(m_iScrollPos, 0, GetScrollRange());

    int y = m_rcBody.top - m_iScrollPos;
    for (CControlUI* item : m_items) {
        // This pass must skip the same items and ask for the same sizes as the first one, or the
        // rows would not add up to m_iContentHeight.
        if (!item->IsVisible() || item->IsFloat()) continue;
        const RECT& pad = item->GetPadding();
        SIZE size = item->EstimateSize(SIZE{bodyWidth, bodyHeight});
        int h = size.cy > 0 ? size.cy : share;
        int w = size.cx > 0 ? size.cx : std::max(0, bodyWidth - static_cast<int>(pad.left + pad.right));
        y += pad.top;
        // The callers repaint the whole list; a repaint request per row would
        // cost a round trip each.
        item->SetPos(RECT{m_rcBody.left + pad.left, y, m_rcBody.left + pad.left + w, y + h}, false);
        y += h + pad.bottom + m_iChildPadding;
    }
}

CControlUI* CListUI::FindControlAt(POINT pt) {
    if (!m_bVisible || !PtInRect(&m_rcItem, pt)) return nullptr;
    if (m_bMouseChildEnabled) {
        if (m_pHeader && m_pHeader->IsVisible() && PtInRect(&m_pHeader->GetPos(), pt)) {
            if (CControlUI* hit = m_pHeader->FindControlAt(pt)) return hit;
        }
        // Rows scrolled out of the body keep their rectangles, which can lie under the header, so
        // the point is tested against the body first.
        if (PtInRect(&m_rcBody, pt)) {
            // Going backwards lets the later item win where two overlap.
            for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
                if (CControlUI* hit = (*it)->FindControlAt(pt)) return hit;
            }
        }
    }
    return m_bMouseEnabled ? this : nullptr;
}

CControlUI* CListUI::FindControlByName(LPCTSTR pstrName) {
    if (CControlUI* self = CControlUI::FindControlByName(pstrName)) return self;
    if (m_pHeader) {
        if (CControlUI* found = m_pHeader->FindControlByName(pstrName)) return found;
    }
    return FindSubControl(pstrName);
}

void CListUI::DoEvent(TEventUI& event) {
    // A list with nothing to scroll leaves the wheel to the base class.
    if (event.Type == UIEVENT_SCROLLWHEEL && GetScrollRange() > 0) {
        int delta = GET_WHEEL_DELTA_WPARAM(event.wParam);
        // Multiplying before dividing keeps partial notches: with a step of 40, a delta of -60
        // scrolls down by 20. A positive delta scrolls up.
        SetScrollPos(m_iScrollPos - delta * m_iScrollStep / WHEEL_DELTA);
        return;
    }
    CContainerUI::DoEvent(event);
}

void CListUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    using namespace ui;
    CDuiString name(pstrName);
    if (name == L"itembkcolor") m_dwItemBkColor = ParseColor(pstrValue);
    else if (name == L"itemhotbkcolor") m_dwItemHotBkColor = ParseColor(pstrValue);
    else if (name == L"itemselectedbkcolor") m_dwItemSelectedBkColor = ParseColor(pstrValue);
    else if (name == L"scrollstep") m_iScrollStep = ParseInt(pstrValue);
    else if (name == L"header") {
        if (m_pHeader) m_pHeader->SetVisible(!EqualsNoCase(pstrValue, L"hidden"));
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

void CListUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT visible;
    if (!IntersectRect(&visible, &rcPaint, &m_rcItem)) return;
    // The base control paints only the list's own background, image and border; header, rows and
    // thumb follow on top in that order.
    CControlUI::DoPaint(hDC, rcPaint);
    if (m_pHeader && m_pHeader->IsVisible()) {
        RECT meet;
        if (IntersectRect(&meet, &visible, &m_pHeader->GetPos())) m_pHeader->DoPaint(hDC, visible);
    }
    PaintChildren(hDC, visible, m_rcBody);
    int range = GetScrollRange();
    if (range > 0) {
        int bodyHeight = m_rcBody.bottom - m_rcBody.top;
        // With a body of 200 and content of 800 the thumb is 50 high. At position 300 of 600 it
        // sits 75 below the top of the body.
        int thumb = std::max(kMinThumbHeight, bodyHeight * bodyHeight / std::max(1, m_iContentHeight));
        thumb = std::min(thumb, bodyHeight);
        int top = m_rcBody.top + (bodyHeight - thumb) * m_iScrollPos / range;
        RECT rcThumb = {m_rcBody.right - kThumbWidth, top, m_rcBody.right, top + thumb};
        int saved = SaveDC(hDC);
        // Keeps the thumb inside the area being repainted.
        IntersectClipRect(hDC, visible.left, visible.top, visible.right, visible.bottom);
        CRenderEngine::DrawColor(hDC, rcThumb, kThumbColor);
        RestoreDC(hDC, saved);
    }
}

// ---- row container ----

LPCTSTR CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }

LPVOID CListContainerElementUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"ListItem") || ui::Equals(pstrName, L"ListContainerElement")) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CListContainerElementUI::Select(bool bSelect) {
    if (m_bSelected == bSelect) return;
    m_bSelected = bSelect;
    Invalidate();
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
        // The notification may run a handler that changes the list, so nothing follows the call. A
        // disabled row or one without an owner swallows the press.
        if (m_pOwner && IsEnabled()) m_pOwner->SelectItem(m_iIndex);
        return;
    // Ends here so that the release does not climb to the parent.
    case UIEVENT_BUTTONUP: return;
    default: CContainerUI::DoEvent(event);
    }
}

void CListContainerElementUI::PaintBkColor(HDC hDC) {
    CContainerUI::PaintBkColor(hDC);
    if (!m_pOwner) return;
    // Selected wins over hot, and hot over the normal colour. The result is drawn over the row's
    // own background.
    DWORD color = m_bSelected ? m_pOwner->GetItemSelectedBkColor()
                  : m_bHot    ? m_pOwner->GetItemHotBkColor()
                              : m_pOwner->GetItemBkColor();
    CRenderEngine::DrawColor(hDC, m_rcItem, color);
}

}  // namespace DuiLib
