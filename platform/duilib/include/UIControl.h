// The base of every control: a rectangle in the window with layout hints,
// colours, a background image, events and paint.
#pragma once

#include "UIDefine.h"

#include <functional>

namespace DuiLib {

class CPaintManagerUI;

class CControlUI {
public:
    CControlUI();
    // Forgets the control in its paint manager (hover, capture, timers).
    virtual ~CControlUI();

    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // "ControlUI"; derived classes answer their own.
    virtual LPCTSTR GetClass() const;
    // Interface query by name: "Control" gives this control; derived classes add
    // their names and pass the rest to their base. nullptr when not answered.
    virtual LPVOID GetInterface(LPCTSTR pstrName);

    const CDuiString& GetName() const { return m_sName; }
    void SetName(LPCTSTR pstrName) { m_sName = pstrName; }
    virtual CDuiString GetText() const { return m_sText; }
    virtual void SetText(LPCTSTR pstrText);

    // Tree. The manager is set when the control joins a window's tree.
    CPaintManagerUI* GetManager() const { return m_pManager; }
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    CControlUI* GetParent() const { return m_pParent; }

    // Position in client coordinates of the window, set by the parent's layout
    // (or by the caller for float controls).
    const RECT& GetPos() const { return m_rcItem; }
    virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
    int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
    int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
    // Layout hints: 0 means flexible (shares the space left by fixed siblings).
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    void SetFixedHeight(int cy);
    // Outer margins (left, top, right, bottom) kept free around the control.
    const RECT& GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rc);
    // Float controls take no part in their parent's layout; the caller places them
    // (SetPos), or "pos" gives a rectangle relative to the parent's top-left.
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool bFloat);
    const RECT& GetFloatPos() const { return m_rcFloatPos; }

    virtual bool IsVisible() const { return m_bVisible; }
    virtual void SetVisible(bool bVisible = true);
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool bEnable = true);
    // A control that does not take the mouse is transparent to the pointer: hit
    // testing goes on to what lies under it (its parent).
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    virtual void SetMouseEnabled(bool bEnable = true) { m_bMouseEnabled = bEnable; }

    DWORD GetBkColor() const { return m_dwBkColor; }
    void SetBkColor(DWORD dwColor);
    const CDuiString& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(LPCTSTR pstrImage);
    void SetBorderColor(DWORD dwColor);
    void SetBorderSize(int nSize);
    // Rounded corners (ellipse width and height) for the background and border.
    void SetBorderRound(SIZE cxyRound);
    SIZE GetBorderRound() const { return m_cxyBorderRound; }

    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR tag) { m_pTag = tag; }
    const CDuiString& GetUserData() const { return m_sUserData; }
    void SetUserData(LPCTSTR data) { m_sUserData = data; }

    // Marks the area for repaint; NeedUpdate also asks for a new layout.
    void Invalidate();
    void NeedUpdate();
    void NeedParentUpdate();

    // Control timers: UIEVENT_TIMER with the id arrives at DoEvent. Only while the
    // control belongs to a window; answers false otherwise.
    bool SetTimer(UINT nTimerID, UINT uElapse);
    void KillTimer(UINT nTimerID);
    void KillTimer();

    // Hit test in client coordinates: the innermost visible control that takes
    // the mouse, or nullptr.
    virtual CControlUI* FindControlAt(POINT pt);
    // This control or a descendant with that name (tree order), or nullptr.
    virtual CControlUI* FindControlByName(LPCTSTR pstrName);

    // Layout estimate: the fixed size hints (0 = flexible). available is the space
    // the parent offers.
    virtual SIZE EstimateSize(SIZE szAvailable);

    // Called once, when the control joins a window's tree (after its children).
    virtual void DoInit() {}
    // Event entry (the paint manager calls it); dispatches to DoEvent.
    void Event(TEventUI& event) { DoEvent(event); }
    // Default: button and wheel events go on to the parent; the rest is dropped.
    virtual void DoEvent(TEventUI& event);

    // Layout attributes ("name", "width", "bkcolor", ...); unknown ones are ignored.
    virtual void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);

    // Paint into hDC (client coordinates); only what lies inside rcPaint matters.
    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC) {}
    virtual void PaintText(HDC hDC) {}
    virtual void PaintBorder(HDC hDC);

    // Visible and enabled: the control may act on a click.
    virtual bool Activate();

    // Calls visit for each direct child (none here; containers and lists list theirs).
    virtual void VisitChildren(const std::function<void(CControlUI*)>& visit) {}

protected:
    bool DrawImage(HDC hDC, const CDuiString& descriptor);

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CDuiString m_sName;
    CDuiString m_sText;
    CDuiString m_sUserData;
    UINT_PTR m_pTag = 0;
    RECT m_rcItem = {0, 0, 0, 0};
    RECT m_rcPaint = {0, 0, 0, 0};  // the part being painted (inside DoPaint)
    RECT m_rcPadding = {0, 0, 0, 0};
    RECT m_rcFloatPos = {0, 0, 0, 0};
    SIZE m_cxyFixed = {0, 0};
    SIZE m_cxyBorderRound = {0, 0};
    bool m_bVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bFloat = false;
    bool m_bInited = false;
    DWORD m_dwBkColor = 0;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;
    CDuiString m_sBkImage;

    friend class CPaintManagerUI;
};

}  // namespace DuiLib
