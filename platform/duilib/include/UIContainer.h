// Controls that hold other controls: the plain container (children stacked on
// one another), the vertical and horizontal layouts and the tab layout.
#pragma once

#include "UIControl.h"

#include <vector>

namespace DuiLib {

// Owns its children (deletes them when they are removed, unless auto-destroy is
// off, and when it is destroyed). Each child fills the inset area minus its
// padding, with its fixed width and height taken from the top-left corner.
class CContainerUI : public CControlUI {
public:
    CContainerUI() = default;
    ~CContainerUI() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "Container"

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CControlUI* GetItemAt(int iIndex) const;
    int GetItemIndex(CControlUI* pControl) const;  // -1 when not a child
    // Moves a child to a new position; false when it is not a child.
    virtual bool SetItemIndex(CControlUI* pControl, int iNewIndex);
    virtual bool Add(CControlUI* pControl);
    virtual bool AddAt(CControlUI* pControl, int iIndex);
    // Takes the child out; deletes it when auto-destroy is on (the default).
    virtual bool Remove(CControlUI* pControl);
    virtual bool RemoveAt(int iIndex);
    virtual void RemoveAll();
    void SetAutoDestroy(bool bAuto) { m_bAutoDestroy = bAuto; }

    // The first descendant with that name, or nullptr.
    CControlUI* FindSubControl(LPCTSTR pstrSubControlName);

    const RECT& GetInset() const { return m_rcInset; }
    void SetInset(RECT rcInset);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int iPadding);
    bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
    void SetMouseChildEnabled(bool bEnable = true) { m_bMouseChildEnabled = bEnable; }

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    CControlUI* FindControlAt(POINT pt) override;
    CControlUI* FindControlByName(LPCTSTR pstrName) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void VisitChildren(const std::function<void(CControlUI*)>& visit) override;

protected:
    // Paints the visible children that meet rcPaint, clipped to rcClip.
    void PaintChildren(HDC hDC, const RECT& rcPaint, const RECT& rcClip);
    // The inner rectangle: the item rectangle less the inset.
    RECT InnerRect(const RECT& rc) const;
    // Places float children: "pos" relative to rc, else where the caller put them.
    void PlaceFloatChildren(const RECT& rc);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset = {0, 0, 0, 0};
    int m_iChildPadding = 0;
    bool m_bAutoDestroy = true;
    bool m_bMouseChildEnabled = true;
};

// Children top to bottom: fixed heights first, the rest shared by the flexible
// ones; widths fill the inset area (less padding) unless fixed.
class CVerticalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "VerticalLayout"
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

// Children left to right, the same rules across.
class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "HorizontalLayout"
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

// Shows one child at a time (the selected one), filling the inset area.
class CTabLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "TabLayout"

    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    // Shows that child and hides the others; false when out of range.
    virtual bool SelectItem(int iIndex);
    bool SelectItem(CControlUI* pControl);
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;  // "selectedid"

protected:
    int m_iCurSel = -1;
};

}  // namespace DuiLib
