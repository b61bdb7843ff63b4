#include "UIContainer.h"

#include "UIManager.h"
#include "UIUtil.h"

#include <algorithm>

namespace DuiLib {

CContainerUI::~CContainerUI() {
    if (m_bAutoDestroy) {
        for (CControlUI* item : m_items) delete item;
    }
    m_items.clear();
}

LPCTSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"Container")) return this;
    return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const {
    if (iIndex < 0 || iIndex >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(iIndex)];
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
    auto found = std::find(m_items.begin(), m_items.end(), pControl);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iNewIndex) {
    int old = GetItemIndex(pControl);
    if (old < 0) return false;
    if (old == iNewIndex) return true;
    m_items.erase(m_items.begin() + old);
    iNewIndex = std::clamp(iNewIndex, 0, GetCount());
    m_items.insert(m_items.begin() + iNewIndex, pControl);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
    if (!pControl || iIndex < 0 || iIndex > GetCount() || GetItemIndex(pControl) >= 0) return false;
    m_items.insert(m_items.begin() + iIndex, pControl);
    pControl->SetManager(m_pManager, this, m_pManager != nullptr);
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* pControl) {
    int index = GetItemIndex(pControl);
    if (index < 0) return false;
    return RemoveAt(index);
}

bool CContainerUI::RemoveAt(int iIndex) {
    CControlUI* item = GetItemAt(iIndex);
    if (!item) return false;
    m_items.erase(m_items.begin() + iIndex);
    NeedUpdate();
    if (m_pManager) m_pManager->ReapObjects(item);
    if (m_bAutoDestroy) delete item;
    else item->SetManager(nullptr, nullptr, false);
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<CControlUI*> items;
    items.swap(m_items);
    for (CControlUI* item : items) {
        if (m_pManager) m_pManager->ReapObjects(item);
        if (m_bAutoDestroy) delete item;
        else item->SetManager(nullptr, nullptr, false);
    }
    NeedUpdate();
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR pstrSubControlName) {
    for (CControlUI* item : m_items) {
        if (CControlUI* found = item->FindControlByName(pstrSubControlName)) return found;
    }
    return nullptr;
}

void CContainerUI::SetInset(RECT rcInset) {
    m_rcInset = rcInset;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int iPadding) {
    m_iChildPadding = iPadding;
    NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    if (bInit && pManager) {
        pManager->InitControls(this, pParent);
        return;
    }
    CControlUI::SetManager(pManager, pParent, false);
    for (CControlUI* item : m_items) item->SetManager(pManager, this, false);
}

void CContainerUI::VisitChildren(const std::function<void(CControlUI*)>& visit) {
    for (CControlUI* item : m_items) visit(item);
}

RECT CContainerUI::InnerRect(const RECT& rc) const {
    RECT inner = {rc.left + m_rcInset.left, rc.top + m_rcInset.top, rc.right - m_rcInset.right,
                  rc.bottom - m_rcInset.bottom};
    if (inner.right < inner.left) inner.right = inner.left;
    if (inner.bottom < inner.top) inner.bottom = inner.top;
    return inner;
}

void CContainerUI::PlaceFloatChildren(const RECT& rc) {
    for (CControlUI* item : m_items) {
        if (!item->IsFloat()) continue;
        const RECT& pos = item->GetFloatPos();
        if (!ui::IsRectEmptyOrNegative(pos)) {
            item->SetPos(RECT{rc.left + pos.left, rc.top + pos.top, rc.left + pos.right, rc.top + pos.bottom});
        } else {
            // Placed by the caller: keep the place, refresh what is inside.
            item->SetPos(item->GetPos());
        }
    }
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT inner = InnerRect(m_rcItem);
    for (CControlUI* item : m_items) {
        if (!item->IsVisible() || item->IsFloat()) continue;
        const RECT& pad = item->GetPadding();
        RECT child = {inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom};
        SIZE fixed = item->EstimateSize(SIZE{child.right - child.left, child.bottom - child.top});
        if (fixed.cx > 0) child.right = child.left + fixed.cx;
        if (fixed.cy > 0) child.bottom = child.top + fixed.cy;
        item->SetPos(child, bNeedInvalidate);
    }
    PlaceFloatChildren(m_rcItem);
}

CControlUI* CContainerUI::FindControlAt(POINT pt) {
    if (!m_bVisible || !PtInRect(&m_rcItem, pt)) return nullptr;
    if (m_bMouseChildEnabled) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (CControlUI* hit = (*it)->FindControlAt(pt)) return hit;
        }
    }
    return m_bMouseEnabled ? this : nullptr;
}

CControlUI* CContainerUI::FindControlByName(LPCTSTR pstrName) {
    if (CControlUI* self = CControlUI::FindControlByName(pstrName)) return self;
    return FindSubControl(pstrName);
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    CDuiString name(pstrName);
    if (name == L"inset") SetInset(ui::ParseRect(pstrValue));
    else if (name == L"childpadding") SetChildPadding(ui::ParseInt(pstrValue));
    else if (name == L"mousechild") SetMouseChildEnabled(ui::ParseBool(pstrValue));
    else CControlUI::SetAttribute(pstrName, pstrValue);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT visible;
    if (!IntersectRect(&visible, &rcPaint, &m_rcItem)) return;
    CControlUI::DoPaint(hDC, rcPaint);
    PaintChildren(hDC, visible, m_rcItem);
}

void CContainerUI::PaintChildren(HDC hDC, const RECT& rcPaint, const RECT& rcClip) {
    RECT area;
    if (!IntersectRect(&area, &rcPaint, &rcClip)) return;
    int saved = SaveDC(hDC);
    IntersectClipRect(hDC, area.left, area.top, area.right, area.bottom);
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        RECT meet;
        if (!IntersectRect(&meet, &area, &item->GetPos())) continue;
        item->DoPaint(hDC, area);
    }
    RestoreDC(hDC, saved);
}

// ---- linear layouts ----

namespace {

// Lays out the visible, non-float children along one axis. vertical picks the
// axis; sizes come from EstimateSize, 0 meaning a share of what is left.
void LayoutLine(std::vector<CControlUI*>& items, const RECT& inner, int childPadding, bool vertical,
                bool bNeedInvalidate) {
    const int mainAvail = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    const int crossAvail = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    struct Slot {
        CControlUI* item;
        SIZE size;
    };
    std::vector<Slot> slots;
    int used = 0, flexible = 0;
    for (CControlUI* item : items) {
        if (!item->IsVisible() || item->IsFloat()) continue;
        SIZE size = item->EstimateSize(SIZE{inner.right - inner.left, inner.bottom - inner.top});
        const RECT& pad = item->GetPadding();
        int main = vertical ? size.cy : size.cx;
        used += (vertical ? pad.top + pad.bottom : pad.left + pad.right) + (main > 0 ? main : 0);
        if (main <= 0) ++flexible;
        slots.push_back(Slot{item, size});
    }
    if (slots.empty()) return;
    used += childPadding * static_cast<int>(slots.size() - 1);
    const int left = std::max(0, mainAvail - used);
    const int share = flexible ? left / flexible : 0;
    int remainder = flexible ? left - share * flexible : 0;

    int pos = vertical ? inner.top : inner.left;
    for (const Slot& slot : slots) {
        const RECT& pad = slot.item->GetPadding();
        int main = vertical ? slot.size.cy : slot.size.cx;
        if (main <= 0) {
            main = share;
            // The last pixels that do not divide evenly go to the last flexible child.
            if (--flexible == 0) main += remainder;
        }
        int cross = vertical ? slot.size.cx : slot.size.cy;
        int padBefore = vertical ? pad.top : pad.left, padAfter = vertical ? pad.bottom : pad.right;
        int crossBefore = vertical ? pad.left : pad.top, crossAfter = vertical ? pad.right : pad.bottom;
        if (cross <= 0) cross = std::max(0, crossAvail - crossBefore - crossAfter);
        pos += padBefore;
        RECT rc;
        if (vertical) {
            rc.left = inner.left + crossBefore;
            rc.right = rc.left + cross;
            rc.top = pos;
            rc.bottom = pos + main;
        } else {
            rc.top = inner.top + crossBefore;
            rc.bottom = rc.top + cross;
            rc.left = pos;
            rc.right = pos + main;
        }
        slot.item->SetPos(rc, bNeedInvalidate);
        pos += main + padAfter + childPadding;
    }
}

}  // namespace

LPCTSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"VerticalLayout")) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    LayoutLine(m_items, InnerRect(m_rcItem), m_iChildPadding, true, bNeedInvalidate);
    PlaceFloatChildren(m_rcItem);
}

LPCTSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"HorizontalLayout")) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    LayoutLine(m_items, InnerRect(m_rcItem), m_iChildPadding, false, bNeedInvalidate);
    PlaceFloatChildren(m_rcItem);
}

// ---- tab layout ----

LPCTSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

LPVOID CTabLayoutUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"TabLayout")) return this;
    return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex) {
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    if (m_iCurSel < 0) m_iCurSel = 0;
    else if (iIndex < GetCount() - 1 && iIndex <= m_iCurSel) ++m_iCurSel;  // inserted before it
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == m_iCurSel);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl) {
    int index = GetItemIndex(pControl);
    if (index < 0) return false;
    if (!CContainerUI::RemoveAt(index)) return false;
    if (GetCount() == 0) {
        m_iCurSel = -1;
    } else {
        if (index < m_iCurSel || m_iCurSel >= GetCount()) --m_iCurSel;
        if (m_iCurSel < 0) m_iCurSel = 0;
        for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == m_iCurSel);
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    CContainerUI::RemoveAll();
    m_iCurSel = -1;
}

bool CTabLayoutUI::SelectItem(int iIndex) {
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    m_iCurSel = iIndex;
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == iIndex);
    NeedUpdate();
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl) { return SelectItem(GetItemIndex(pControl)); }

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    if (ui::Equals(pstrName, L"selectedid")) {
        int index = ui::ParseInt(pstrValue);
        if (GetCount() == 0) m_iCurSel = index;  // children follow in the layout
        else SelectItem(index);
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

}  // namespace DuiLib
