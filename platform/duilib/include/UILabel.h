// Text controls: the one-line label, the wrapping text and the button.
#pragma once

#include "UIControl.h"

namespace DuiLib {

// One line of text in one of the window's fonts ("font" index, -1 = default),
// with "align" left/center/right, "valign" top/center/bottom, "textpadding",
// "endellipsis" and "showhtml" ("{u}...{/u}" underlines).
class CLabelUI : public CControlUI {
public:
    CLabelUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "Label"

    void SetTextColor(DWORD dwTextColor);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetDisabledTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    void SetTextPadding(RECT rc);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    // DrawText style flags (DT_LEFT / DT_CENTER / DT_RIGHT, DT_TOP / DT_VCENTER /
    // DT_BOTTOM, DT_SINGLELINE, DT_END_ELLIPSIS, DT_WORDBREAK).
    void SetTextStyle(UINT uStyle);
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetShowHtml(bool bShowHtml = true);
    bool IsShowHtml() const { return m_bShowHtml; }

    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintText(HDC hDC) override;

protected:
    // The colour the text is painted in now (state dependent in buttons).
    virtual DWORD CurrentTextColor() const;

    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle;
    RECT m_rcTextPadding = {0, 0, 0, 0};
    bool m_bShowHtml = false;
};

// Text that wraps at word boundaries (several lines), centred vertically as a block.
class CTextUI : public CLabelUI {
public:
    CTextUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "Text"
    void PaintText(HDC hDC) override;
};

// A label that is pressed: hot while the pointer is over it, pushed while the
// left button is down on it, "click" when the button is released over it.
// Images "normalimage", "hotimage", "pushedimage", "disabledimage" (a missing
// state image falls back to the normal one), colours "hottextcolor",
// "pushedtextcolor", "disabledtextcolor", "hotbkcolor". Text centred by default.
class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "Button"

    bool IsHot() const { return m_bHot; }
    bool IsPushed() const { return m_bPushed; }
    void SetNormalImage(LPCTSTR image) {
        m_sNormalImage = image;
        Invalidate();
    }
    void SetHotImage(LPCTSTR image) {
        m_sHotImage = image;
        Invalidate();
    }
    void SetPushedImage(LPCTSTR image) {
        m_sPushedImage = image;
        Invalidate();
    }
    void SetDisabledImage(LPCTSTR image) {
        m_sDisabledImage = image;
        Invalidate();
    }
    void SetEnabled(bool bEnable = true) override;

    // Sends "click" when visible and enabled.
    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    DWORD CurrentTextColor() const override;

    bool m_bHot = false;
    bool m_bPushed = false;
    bool m_bCaptured = false;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwHotBkColor = 0;
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sPushedImage;
    CDuiString m_sDisabledImage;
};

}  // namespace DuiLib
