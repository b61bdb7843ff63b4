/*
 * Implements the controls that show text: a label, a text block that wraps, and a button. All
 * three share the style, font, padding and colour handling of the label. The button's event
 * handler only changes its hot, pushed and captured flags and asks for a repaint; the paint
 * methods read those flags to choose colour and image. A click leaves the button as a notification
 * through the manager.
 */
#include "UILabel.h"

#include "UIManager.h"
#include "UIRender.h"
#include "UIUtil.h"

namespace DuiLib {
namespace {

// Used to clear the old alignment before a new one is set. DT_LEFT and DT_TOP are 0, so for them
// the clearing does all the work.
const UINT kHorizontalAlign = DT_LEFT | DT_CENTER | DT_RIGHT;
const UINT kVerticalAlign = DT_TOP | DT_VCENTER | DT_BOTTOM;

}  // namespace

// ---- label ----

CLabelUI::CLabelUI() : m_uTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE) {}

LPCTSTR CLabelUI::GetClass() const { return L"LabelUI"; }

LPVOID CLabelUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"Label")) return this;
    // The lookup walks down the class chain, so a button answers to Button, Label and Control, but
    // not to Text.
    return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetTextColor(DWORD dwTextColor) {
    m_dwTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor) {
    m_dwDisabledTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT uStyle) {
    m_uTextStyle = uStyle;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool bShowHtml) {
    m_bShowHtml = bShowHtml;
    Invalidate();
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    using namespace ui;
    CDuiString name(pstrName);
    if (name == L"textcolor") SetTextColor(ParseColor(pstrValue));
    else if (name == L"disabledtextcolor") SetDisabledTextColor(ParseColor(pstrValue));
    else if (name == L"font") SetFont(ParseInt(pstrValue));
    else if (name == L"textpadding") SetTextPadding(ParseRect(pstrValue));
    else if (name == L"showhtml") SetShowHtml(ParseBool(pstrValue));
    else if (name == L"endellipsis") {
        SetTextStyle(ParseBool(pstrValue) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
    } else if (name == L"align") {
        // An unrecognised value means left. Without the mask, going from center to right would
        // leave both DT_CENTER and DT_RIGHT set.
        UINT align = EqualsNoCase(pstrValue, L"center")  ? DT_CENTER
                     : EqualsNoCase(pstrValue, L"right") ? DT_RIGHT
                                                         : DT_LEFT;
        SetTextStyle((m_uTextStyle & ~kHorizontalAlign) | align);
    } else if (name == L"valign") {
        UINT align = EqualsNoCase(pstrValue, L"top")      ? DT_TOP
                     : EqualsNoCase(pstrValue, L"bottom") ? DT_BOTTOM
                                                          : DT_VCENTER;
        SetTextStyle((m_uTextStyle & ~kVerticalAlign) | align);
    } else if (name == L"wordbreak") {
        // The two flags are swapped as a pair because DT_SINGLELINE keeps text from breaking.
        // CTextUI::PaintText also reads DT_SINGLELINE to pick its path.
        SetTextStyle(ParseBool(pstrValue) ? ((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK)
                                          : ((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE));
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

// A colour of 0 counts as not set and falls back to the manager's default, so 0 itself cannot be
// chosen as a text colour.
DWORD CLabelUI::CurrentTextColor() const {
    if (!IsEnabled()) {
        if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
        return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0;
    }
    if (m_dwTextColor) return m_dwTextColor;
    return m_pManager ? m_pManager->GetDefaultFontColor() : 0;
}

void CLabelUI::PaintText(HDC hDC) {
    // The fonts come from the manager, so nothing can be drawn before one is attached.
    if (m_sText.empty() || !m_pManager) return;
    RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
               m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    DWORD color = CurrentTextColor();
    if (m_bShowHtml) {
        CRenderEngine::DrawHtmlText(hDC, m_pManager, m_iFont, rc, m_sText.c_str(), color, m_uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager->GetFont(m_iFont), rc, m_sText.c_str(), color, m_uTextStyle);
    }
}

// ---- text ----

CTextUI::CTextUI() { m_uTextStyle = DT_LEFT | DT_VCENTER | DT_WORDBREAK; }

LPCTSTR CTextUI::GetClass() const { return L"TextUI"; }

LPVOID CTextUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"Text")) return this;
    return CLabelUI::GetInterface(pstrName);
}

// GDI centres single lines only, so the block of lines is placed here.
void CTextUI::PaintText(HDC hDC) {
    // Single-line text can be centred by GDI itself, so the label's version does the job. It also
    // handles the empty and unattached cases by returning.
    if (m_sText.empty() || !m_pManager || (m_uTextStyle & DT_SINGLELINE)) {
        CLabelUI::PaintText(hDC);
        return;
    }
    RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
               m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    HFONT font = m_pManager->GetFont(m_iFont);
    // The height is measured at the padded width, because the width decides where the lines wrap.
    SIZE need = CRenderEngine::MeasureText(hDC, font, m_sText.c_str(), rc.right - rc.left, m_uTextStyle);
    int spare = (rc.bottom - rc.top) - need.cy;
    if (spare > 0) {
        // With 100 available and 40 needed, spare is 60: centred text moves down by 30,
        // bottom-aligned text by 60. Text taller than the area is not moved and starts at the top.
        if (m_uTextStyle & DT_VCENTER) rc.top += spare / 2;
        else if (m_uTextStyle & DT_BOTTOM) rc.top += spare;
        rc.bottom = rc.top + need.cy;
    }
    // The offset is already in rc, so the vertical flags are taken out of the style.
    CRenderEngine::DrawText(hDC, font, rc, m_sText.c_str(), CurrentTextColor(),
                            m_uTextStyle & ~(DT_VCENTER | DT_BOTTOM));
}

// ---- button ----

CButtonUI::CButtonUI() { m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

LPCTSTR CButtonUI::GetClass() const { return L"ButtonUI"; }

LPVOID CButtonUI::GetInterface(LPCTSTR pstrName) {
    if (ui::Equals(pstrName, L"Button")) return this;
    return CLabelUI::GetInterface(pstrName);
}

void CButtonUI::SetEnabled(bool bEnable) {
    // Clearing the capture cancels a press in progress: the later release finds m_bCaptured false
    // and sends no click.
    if (!bEnable) m_bPushed = m_bCaptured = false;
    CLabelUI::SetEnabled(bEnable);
}

bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, L"click");
    // Only a constant is returned after the notification, so no member is touched once the handler
    // has run.
    return true;
}

void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        // The flag is tracked on a disabled button too. The paint methods test IsEnabled first, so
        // the hot look shows as soon as the button is enabled under the pointer.
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
        // A disabled button swallows the press; it does not reach the parent.
        if (!IsEnabled()) return;
        // m_bCaptured says that the press began here, m_bPushed that the button is drawn down.
        // They part when the pointer is dragged away.
        m_bCaptured = m_bPushed = true;
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bCaptured) {
            bool inside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
            // Dragging out clears m_bPushed and dragging back sets it again, while the capture
            // holds. Moves that change nothing cause no repaint.
            if (inside != m_bPushed) {
                m_bPushed = inside;
                Invalidate();
            }
        }
        return;
    case UIEVENT_BUTTONUP:
        // A release whose press began elsewhere is ignored.
        if (m_bCaptured) {
            m_bCaptured = m_bPushed = false;
            Invalidate();
            // The click handler may destroy this button: nothing after it.
            if (PtInRect(&m_rcItem, event.ptMouse)) Activate();
        }
        return;
    default: CLabelUI::DoEvent(event);
    }
}

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    using namespace ui;
    CDuiString name(pstrName);
    if (name == L"normalimage") SetNormalImage(pstrValue);
    else if (name == L"hotimage") SetHotImage(pstrValue);
    else if (name == L"pushedimage") SetPushedImage(pstrValue);
    else if (name == L"disabledimage") SetDisabledImage(pstrValue);
    else if (name == L"hottextcolor") m_dwHotTextColor = ParseColor(pstrValue);
    else if (name == L"pushedtextcolor") m_dwPushedTextColor = ParseColor(pstrValue);
    else if (name == L"hotbkcolor") m_dwHotBkColor = ParseColor(pstrValue);
    else CLabelUI::SetAttribute(pstrName, pstrValue);
}

DWORD CButtonUI::CurrentTextColor() const {
    if (IsEnabled()) {
        if (m_bPushed && m_dwPushedTextColor) return m_dwPushedTextColor;
        // A pushed button without a pushed colour of its own takes the hot one, and after that the
        // label's choice.
        if ((m_bHot || m_bPushed) && m_dwHotTextColor) return m_dwHotTextColor;
    }
    return CLabelUI::CurrentTextColor();
}

void CButtonUI::PaintBkColor(HDC hDC) {
    // The hot colour replaces the normal background; the two are not blended.
    if (IsEnabled() && (m_bHot || m_bPushed) && m_dwHotBkColor) {
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotBkColor);
        return;
    }
    CLabelUI::PaintBkColor(hDC);
}

void CButtonUI::PaintStatusImage(HDC hDC) {
    // Each state falls back to the next plainer image: pushed to hot to normal, hot to normal,
    // disabled to normal. Pushed is tested before hot because a pressed button is usually under
    // the pointer as well.
    const CDuiString* image = &m_sNormalImage;
    if (!IsEnabled()) {
        if (!m_sDisabledImage.empty()) image = &m_sDisabledImage;
    } else if (m_bPushed) {
        if (!m_sPushedImage.empty()) image = &m_sPushedImage;
        else if (!m_sHotImage.empty()) image = &m_sHotImage;
    } else if (m_bHot) {
        if (!m_sHotImage.empty()) image = &m_sHotImage;
    }
    if (!image->empty()) DrawImage(hDC, *image);
}

}  // namespace DuiLib
