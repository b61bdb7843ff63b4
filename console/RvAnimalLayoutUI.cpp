/*
 * Runs a timed show in two stages. ShowAnimated sets full opacity and starts the display timer;
 * its tick calls BeginFade, and the fade timer's ticks call FadeStep until m_alpha reaches 0 and
 * the panel hides. DoEvent routes both timers, and DoPaint draws the container through a layer
 * with the current m_alpha. ShowAnimated and BeginFade stop both timers first, so the stages never
 * overlap.
 */
#include "RvAnimalLayoutUI.h"

#include <cwchar>
#include <cwctype>

namespace {

// A decimal integer as the layout writes it; text that is no number gives 0.
int ParseMilliseconds(LPCTSTR value) {
    if (!value) return 0;
    wchar_t* end = nullptr;
    const long parsed = std::wcstol(value, &end, 10);
    // Text after the digits is ignored: "600ms" gives 600, while "-5" and "ms" give 0.
    if (end == value || parsed < 0 || parsed > 0x7FFFFFFF) return 0;
    return static_cast<int>(parsed);
}

bool IsPointerEvent(int type) {
    return type == DuiLib::UIEVENT_MOUSEMOVE || type == DuiLib::UIEVENT_MOUSEENTER ||
           type == DuiLib::UIEVENT_MOUSELEAVE || type == DuiLib::UIEVENT_BUTTONDOWN ||
           type == DuiLib::UIEVENT_BUTTONUP || type == DuiLib::UIEVENT_SCROLLWHEEL;
}

}  // namespace

CRvAnimalLayoutUI::~CRvAnimalLayoutUI() { StopTimers(); }

LPCTSTR CRvAnimalLayoutUI::GetClass() const { return L"RvAnimalLayoutUI"; }

LPVOID CRvAnimalLayoutUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"RvAnimalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CRvAnimalLayoutUI::StopTimers() {
    if (!m_pManager) return;
    KillTimer(kDisplayTimer);
    KillTimer(kFadeTimer);
}

void CRvAnimalLayoutUI::SetVisible(bool bVisible) {
    StopTimers();
    CContainerUI::SetVisible(bVisible);
}

void CRvAnimalLayoutUI::ShowAnimated() {
    StopTimers();
    m_alpha = 255;
    SetVisible(true);
    Invalidate();  // already visible during a fade: show the full opacity now
    // Must come after SetVisible, which kills both timers and would end the display time at once.
    if (m_pManager) SetTimer(kDisplayTimer, static_cast<UINT>(m_displayDuration));
}

void CRvAnimalLayoutUI::BeginFade() {
    StopTimers();
    m_alpha = 255;
    // With the default 2000 the interval is 50 ms. The fade takes 42 steps from 255, so it lasts
    // about 2100 ms, slightly over the set duration.
    if (m_pManager) SetTimer(kFadeTimer, static_cast<unsigned>(m_fadeDuration) / 40u);
}

void CRvAnimalLayoutUI::FadeStep() {
    int next = m_alpha - kFadeStep;
    // A remainder below one step counts as gone, which also keeps the value from going negative
    // before the cast to BYTE: 15, 9, then 3 becomes 0.
    if (next < kFadeStep) next = 0;
    m_alpha = static_cast<BYTE>(next);
    // Each step is painted before the next timer message, or the fade would
    // jump when the window is busy.
    Invalidate();
    if (m_pManager) m_pManager->UpdateNow();
    if (m_alpha == 0) {
        SetVisible(false);
        if (m_pManager) KillTimer(kFadeTimer);
    }
}

void CRvAnimalLayoutUI::DoEvent(DuiLib::TEventUI& event) {
    // With the mouse disabled, pointer events go to the parent, so the panel does not block what
    // lies around it; timer events still arrive below.
    if (!IsMouseEnabled() && IsPointerEvent(event.Type)) {
        if (m_pParent) m_pParent->DoEvent(event);
        else CControlUI::DoEvent(event);
        return;
    }
    if (event.Type == DuiLib::UIEVENT_TIMER) {
        if (event.wParam == kDisplayTimer) {
            BeginFade();
            return;
        }
        if (event.wParam == kFadeTimer) {
            FadeStep();
            return;
        }
    }
    CContainerUI::DoEvent(event);
}

void CRvAnimalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    if (pstrName && std::wcscmp(pstrName, L"displayduration") == 0) {
        m_displayDuration = ParseMilliseconds(pstrValue);
    } else if (pstrName && std::wcscmp(pstrName, L"hideanimalduration") == 0) {
        m_fadeDuration = ParseMilliseconds(pstrValue);
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

void CRvAnimalLayoutUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT visible;
    if (!IntersectRect(&visible, &rcPaint, &m_rcItem)) return;
    // The saved state is restored at the end, so the narrower clip does not reach controls painted
    // later.
    const int saved = SaveDC(hDC);
    IntersectClipRect(hDC, visible.left, visible.top, visible.right, visible.bottom);
    DuiLib::CRenderEngine::PaintLayerWithAlpha(hDC, m_rcItem, rcPaint, m_alpha,
                                               [&](HDC layer) { CContainerUI::DoPaint(layer, rcPaint); });
    RestoreDC(hDC, saved);
}
