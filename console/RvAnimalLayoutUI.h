// A self-hiding container: shown with ShowAnimated, it stays fully opaque for
// its display time, then fades out in steps and hides itself. The console's
// failure tip is one.
//
// Layout attributes: "displayduration" (ms, default 600) and
// "hideanimalduration" (ms, default 2000; the fade takes 40ths of it per step).
// Its timers run only while it belongs to a window.
#pragma once

#include <UIlib.h>

class CRvAnimalLayoutUI : public DuiLib::CContainerUI {
public:
    // Timer ids: the end of the display time, and one fade step.
    static const UINT kDisplayTimer = 170;
    static const UINT kFadeTimer = 171;
    // Opacity lost per fade step; below it the panel is gone.
    static const int kFadeStep = 6;

    CRvAnimalLayoutUI() = default;
    ~CRvAnimalLayoutUI() override;

    LPCTSTR GetClass() const override;               // "RvAnimalLayoutUI"
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "RvAnimalLayout"
    // Any change of visibility ends the display time or the fade.
    void SetVisible(bool bVisible = true) override;
    void DoEvent(DuiLib::TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    // Paints itself and its children with the current opacity.
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

    // Shows the panel at full opacity and (re)starts its display time.
    void ShowAnimated();

    BYTE Alpha() const { return m_alpha; }
    int DisplayDurationMs() const { return m_displayDuration; }
    int FadeDurationMs() const { return m_fadeDuration; }

private:
    void StopTimers();
    void BeginFade();
    void FadeStep();

    BYTE m_alpha = 255;
    int m_fadeDuration = 2000;    // ms
    int m_displayDuration = 600;  // ms
};
