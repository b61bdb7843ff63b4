// The fading tip: fully opaque for its display time, then 42 steps of 6 down
// to hidden, painted with its opacity at every step.
#include "ConsoleTestSupport.h"

#include "RvAnimalLayoutUI.h"

#include <algorithm>

using namespace console_testing;

namespace {

struct Step {
    DWORD tick;
    int alpha;
    bool visible;
};

// A white window with a black box inside the tip.
std::wstring TipMarkup(const wchar_t* attributes) {
    return std::wstring(
               L"<Window size=\"200,120\"><VerticalLayout name=\"back\" bkcolor=\"0xFFFFFFFF\">"
               L"<RvAnimalLayout name=\"tip\" float=\"true\" visible=\"false\" ") +
           attributes + L"><Control name=\"box\" bkcolor=\"0xFF000000\" /></RvAnimalLayout></VerticalLayout></Window>";
}

class TipTest : public ::testing::Test {
protected:
    void Open(const wchar_t* attributes = L"") {
        m_window.reset(new CMarkupWindow(TipMarkup(attributes)));
        ASSERT_TRUE(m_window->Open(200, 120));
        m_tip = static_cast<CRvAnimalLayoutUI*>(m_window->FindControl(L"tip"));
        ASSERT_NE(m_tip, nullptr);
        m_tip->SetPos(RECT{20, 20, 180, 100});
    }

    // Runs the window's messages one at a time and notes every change of the
    // tip's opacity, until it is hidden or the time is up. `onStep` may act.
    std::vector<Step> Watch(DWORD timeoutMs, const std::function<void(const Step&)>& onStep = nullptr) {
        std::vector<Step> steps;
        int last = m_tip->Alpha();
        const DWORD start = GetTickCount();
        while (m_tip->IsVisible() && GetTickCount() - start < timeoutMs) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
            MSG msg;
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (m_tip->Alpha() != last || !m_tip->IsVisible()) {
                steps.push_back(Step{GetTickCount(), m_tip->Alpha(), m_tip->IsVisible()});
                last = m_tip->Alpha();
                if (onStep) onStep(steps.back());
            }
        }
        return steps;
    }

    int BoxBrightness() { return Brightness(Capture(m_window->Hwnd()).At(100, 60)); }

    static DWORD MedianGap(const std::vector<Step>& steps) {
        std::vector<DWORD> gaps;
        for (size_t i = 1; i < steps.size(); ++i) gaps.push_back(steps[i].tick - steps[i - 1].tick);
        if (gaps.empty()) return 0;
        std::sort(gaps.begin(), gaps.end());
        return gaps[gaps.size() / 2];
    }

    std::unique_ptr<CMarkupWindow> m_window;
    CRvAnimalLayoutUI* m_tip = nullptr;
};

}  // namespace

TEST_F(TipTest, StaysOpaqueForItsDisplayTimeThenFadesIn42StepsOf6) {
    Open();
    EXPECT_GT(BoxBrightness(), 240);  // hidden: the white back shows
    const DWORD shown = GetTickCount();
    m_tip->ShowAnimated();
    EXPECT_TRUE(m_tip->IsVisible());
    EXPECT_EQ(m_tip->Alpha(), 255);
    EXPECT_LT(BoxBrightness(), 15);

    int halfway = -1;
    std::vector<Step> steps = Watch(8000, [&](const Step& step) {
        if (halfway < 0 && step.alpha <= 129) halfway = BoxBrightness();
    });
    ASSERT_EQ(steps.size(), 42u);
    // Timers never fire early: the display time and every step interval are lower bounds.
    EXPECT_GE(steps.front().tick - shown, 600u - 20u);
    for (size_t i = 0; i < steps.size(); ++i) {
        const int expected = i + 1 < steps.size() ? 255 - 6 * static_cast<int>(i + 1) : 0;
        EXPECT_EQ(steps[i].alpha, expected) << "step " << i + 1;
    }
    EXPECT_EQ(steps[40].alpha, 9);
    EXPECT_FALSE(steps.back().visible);
    EXPECT_GE(MedianGap(steps), 45u);  // 2000 ms / 40
    // Painted with its opacity: half way the black box is about half grey.
    EXPECT_GT(halfway, 95);
    EXPECT_LT(halfway, 160);
    EXPECT_GT(BoxBrightness(), 240);
}

TEST_F(TipTest, ShowingItAgainDuringTheFadeRestartsAtFullOpacity) {
    Open();
    m_tip->ShowAnimated();
    DWORD restarted = 0;
    std::vector<Step> steps = Watch(8000, [&](const Step& step) {
        if (!restarted && step.alpha <= 200) {
            m_tip->ShowAnimated();
            restarted = GetTickCount();
            EXPECT_EQ(m_tip->Alpha(), 255);
            EXPECT_LT(BoxBrightness(), 15);
        }
    });
    ASSERT_NE(restarted, 0u);
    // After the restart: one more whole display time, then the whole fade.
    auto first = std::find_if(steps.begin(), steps.end(),
                              [&](const Step& s) { return s.tick >= restarted && s.alpha == 249; });
    ASSERT_NE(first, steps.end());
    EXPECT_GE(first->tick - restarted, 600u - 20u);
    EXPECT_EQ(steps.end() - first, 42);
    EXPECT_FALSE(m_tip->IsVisible());
}

TEST_F(TipTest, HiddenDuringItsDisplayTimeItStaysHidden) {
    Open();
    m_tip->ShowAnimated();
    PumpFor(100);
    m_tip->SetVisible(false);
    PumpFor(1000);  // past the display time and well into where it would fade
    EXPECT_FALSE(m_tip->IsVisible());
    EXPECT_EQ(m_tip->Alpha(), 255);
    EXPECT_GT(BoxBrightness(), 240);
}

TEST_F(TipTest, AFadeDurationOf400MakesStepsOf10Ms) {
    Open(L"hideanimalduration=\"400\"");
    EXPECT_EQ(m_tip->FadeDurationMs(), 400);
    const DWORD shown = GetTickCount();
    m_tip->ShowAnimated();
    std::vector<Step> steps = Watch(8000);
    ASSERT_EQ(steps.size(), 42u);
    EXPECT_GE(steps.front().tick - shown, 600u - 20u);
    // 10 ms steps, against 50 ms with the default: well below the default's
    // interval however busy the machine, and never below the timer's own.
    EXPECT_LT(MedianGap(steps), 40u);
    EXPECT_GE(steps.back().tick - steps.front().tick, 41u * 10u - 30u);
    EXPECT_FALSE(m_tip->IsVisible());
}
