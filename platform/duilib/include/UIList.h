// Lists: a header row kept apart, a body of items that scrolls vertically when
// the items overflow (mouse wheel), row containers with hot and selected
// backgrounds, and the row template kept as markup text.
#pragma once

#include "UIContainer.h"

namespace DuiLib {

class CListContainerElementUI;

// The header: a horizontal layout drawn above the body ("height" fixes it).
class CListHeaderUI : public CHorizontalLayoutUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "ListHeader"
};

// The items are the container's children (GetCount, GetItemAt, Add, AddAt,
// Remove, SetItemIndex, ...); the header is not among them. Items stack top to
// bottom like a vertical layout; when their fixed heights exceed the body, the
// body scrolls and flexible items get no height.
class CListUI : public CContainerUI {
public:
    CListUI() = default;
    ~CListUI() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "List"

    // A CListHeaderUI added becomes the header (replacing any earlier one).
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;
    bool SetItemIndex(CControlUI* pControl, int iNewIndex) override;
    CListHeaderUI* GetHeader() const { return m_pHeader; }

    // The single selected item (-1: none). Sends "itemselect" when it changes.
    int GetCurSel() const { return m_iCurSel; }
    bool SelectItem(int iIndex);

    DWORD GetItemBkColor() const { return m_dwItemBkColor; }
    DWORD GetItemHotBkColor() const { return m_dwItemHotBkColor; }
    DWORD GetItemSelectedBkColor() const { return m_dwItemSelectedBkColor; }
    void SetItemHotBkColor(DWORD color) {
        m_dwItemHotBkColor = color;
        Invalidate();
    }
    void SetItemSelectedBkColor(DWORD color) {
        m_dwItemSelectedBkColor = color;
        Invalidate();
    }

    // The inner markup of the <ListContainerTemplate> child of the layout, as
    // text (empty when there was none). The builder stores it; it is not built.
    LPCTSTR GetListContainerTemplate() const { return m_sTemplate.c_str(); }
    void SetListContainerTemplate(LPCTSTR markup) { m_sTemplate = markup ? markup : L""; }

    // Vertical scrolling of the body, in pixels from the top of the items.
    int GetScrollPos() const { return m_iScrollPos; }
    int GetScrollRange() const;  // 0 when the items fit
    void SetScrollPos(int pos);
    void SetScrollStep(int pixelsPerNotch) { m_iScrollStep = pixelsPerNotch; }
    // Scrolls just enough that the item is inside the body.
    void EnsureVisible(int iIndex);
    // The area the items are shown in (below the header).
    const RECT& GetBodyPos() const { return m_rcBody; }

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    CControlUI* FindControlAt(POINT pt) override;
    CControlUI* FindControlByName(LPCTSTR pstrName) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void VisitChildren(const std::function<void(CControlUI*)>& visit) override;

private:
    void Reindex(int from);
    void LayoutItems();

    CListHeaderUI* m_pHeader = nullptr;
    CDuiString m_sTemplate;
    RECT m_rcBody = {0, 0, 0, 0};
    int m_iContentHeight = 0;
    int m_iScrollPos = 0;
    int m_iScrollStep = 34;
    int m_iCurSel = -1;
    DWORD m_dwItemBkColor = 0;
    DWORD m_dwItemHotBkColor = 0;
    DWORD m_dwItemSelectedBkColor = 0;
};

// A row that is a container of other controls: hot while the pointer is over it
// (or any child), selected by a press; paints the list's item colours under
// its children.
class CListContainerElementUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "ListItem", "ListContainerElement"

    CListUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CListUI* pOwner) { m_pOwner = pOwner; }
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int iIndex) { m_iIndex = iIndex; }
    bool IsHot() const { return m_bHot; }
    bool IsSelected() const { return m_bSelected; }
    // Sets the mark only (CListUI::SelectItem keeps the list consistent).
    void Select(bool bSelect = true);

    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;

protected:
    CListUI* m_pOwner = nullptr;
    int m_iIndex = -1;
    bool m_bHot = false;
    bool m_bSelected = false;
};

}  // namespace DuiLib
