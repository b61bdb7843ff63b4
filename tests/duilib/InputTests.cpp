// Pointer and timer input through real window messages: button states and
// clicks, enter and leave, pointer-transparent controls, control timers.
#include "DuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DuiLib;
using duitest::Pixels;
using duitest::TestWindow;

namespace {

const wchar_t kButtonLayout[] =
    LR"(<Window><VerticalLayout bkcolor="0xFFFFFFFF">
  <HorizontalLayout height="60">
    <Button name="btn" width="80" normalimage="img\normal.png" hotimage="file='img\hot.png'"
            pushedimage="file='img\pushed.png'" disabledimage="img\disabled.png" />
    <Control />
  </HorizontalLayout>
  <Control />
</VerticalLayout></Window>)";

const DWORD kNormal = 0xC80000, kHot = 0x00C800, kPushed = 0x0000C8, kDisabled = 0x646464;

int ClicksOn(const TestWindow& window, const std::wstring& name) {
    return static_cast<int>(std::count(window.notes.begin(), window.notes.end(), L"click:" + name));
}

TEST(Pointer, ButtonShowsHotAndPushedPicturesAndClicksOnRelease) {
    TestWindow window(kButtonLayout);
    ASSERT_TRUE(window.Open(200, 120));
    auto* button = window.Find<CButtonUI>(L"btn");
    ASSERT_NE(button, nullptr);
    const POINT on = TestWindow::Center(button);
    const POINT off = {150, 90};

    struct Step {
        const char* what;
        std::function<void()> act;
        DWORD color;
        int clicks;
    } steps[] = {
        {"away", [&] { window.MoveTo(off); }, kNormal, 0},
        {"over", [&] { window.MoveTo(on); }, kHot, 0},
        {"pressed", [&] { window.Press(on.x, on.y); }, kPushed, 0},
        {"dragged off", [&] { window.MoveTo(off); }, kNormal, 0},
        {"dragged back", [&] { window.MoveTo(on); }, kPushed, 0},
        {"released over", [&] { window.Release(on.x, on.y); }, kHot, 1},
        {"pressed again", [&] { window.Press(on.x, on.y); }, kPushed, 1},
        {"released away", [&] { window.Release(off.x, off.y); }, kNormal, 1},
        {"disabled",
         [&] {
             button->SetEnabled(false);
             window.MoveTo(on);
         },
         kDisabled, 1},
        {"clicked disabled", [&] { window.Click(on); }, kDisabled, 1},
        {"enabled again",
         [&] {
             button->SetEnabled(true);
             window.Click(on);
         },
         kHot, 2},
    };
    for (const Step& step : steps) {
        step.act();
        Pixels pixels = window.Capture();
        EXPECT_TRUE(duitest::Near(pixels.At(on.x, on.y), step.color, 4))
            << step.what << ": " << std::hex << pixels.At(on.x, on.y);
        EXPECT_EQ(ClicksOn(window, L"btn"), step.clicks) << step.what;
    }
    EXPECT_EQ(window.clicked, (std::vector<std::wstring>{L"btn", L"btn"}));  // OnClick saw each click
}

const wchar_t kNestedLayout[] =
    LR"(<Window><VerticalLayout bkcolor="0xFFFFFFFF">
  <Probe name="outer" height="100" inset="10,10,10,10">
    <HorizontalLayout name="strip">
      <Button name="inner" width="40" />
      <Label name="glass" mouse="false" />
    </HorizontalLayout>
  </Probe>
  <Control name="below" />
</VerticalLayout></Window>)";

TestWindow::Factory ProbeFactory() {
    return [](const std::wstring& tag) -> CControlUI* { return tag == L"Probe" ? new duitest::CProbeUI : nullptr; };
}

TEST(Pointer, EnterAndLeaveFollowTheControlAndItsDescendants) {
    TestWindow window(kNestedLayout, ProbeFactory());
    ASSERT_TRUE(window.Open(200, 200));
    auto* outer = window.Find<duitest::CProbeUI>(L"outer");
    auto* inner = window.Find<CButtonUI>(L"inner");
    CControlUI* glass = window.Find(L"glass");
    ASSERT_TRUE(outer && inner && glass);
    using Events = std::vector<std::wstring>;

    // The cursor may have been over the probe when the window appeared.
    window.MoveTo(TestWindow::Center(window.Find(L"below")));
    outer->events.clear();
    window.MoveTo(outer->GetPos().left + 3, outer->GetPos().top + 3);  // its own inset
    EXPECT_EQ(outer->events, Events{L"enter"});
    window.MoveTo(TestWindow::Center(inner));  // a descendant: still over the probe
    EXPECT_EQ(outer->events, Events{L"enter"});
    EXPECT_TRUE(inner->IsHot());

    // The pointer-transparent label lets the pointer through to its parent.
    POINT overGlass = TestWindow::Center(glass);
    window.MoveTo(overGlass);
    EXPECT_EQ(window.Manager().FindControl(overGlass), window.Find(L"strip"));
    EXPECT_FALSE(inner->IsHot());
    window.Press(overGlass.x, overGlass.y);  // the press travels up to the probe
    window.Release(overGlass.x, overGlass.y);
    EXPECT_EQ(outer->events, (Events{L"enter", L"down", L"up"}));

    window.MoveTo(TestWindow::Center(window.Find(L"below")));
    EXPECT_EQ(outer->events, (Events{L"enter", L"down", L"up", L"leave"}));

    // Leaving the window altogether ends the hover as well.
    window.MoveTo(TestWindow::Center(inner));
    ASSERT_EQ(outer->Count(L"enter"), 2);
    SetCursorPos(1500, 1100);
    EXPECT_TRUE(duitest::PumpUntil([&] { return outer->Count(L"leave") == 2; }, 5000));
    EXPECT_FALSE(inner->IsHot());
}

TEST(Timers, ControlTimersArriveByIdUntilKilled) {
    TestWindow window(
        LR"(<Window><HorizontalLayout><Probe name="probe" /><Probe name="other" /></HorizontalLayout></Window>)",
        ProbeFactory());
    ASSERT_TRUE(window.Open(200, 100));
    auto* probe = window.Find<duitest::CProbeUI>(L"probe");
    auto* other = window.Find<duitest::CProbeUI>(L"other");
    ASSERT_TRUE(probe && other);

    duitest::CProbeUI loose;
    EXPECT_FALSE(loose.SetTimer(1, 10));  // not in a window

    ASSERT_TRUE(probe->SetTimer(7, 15));
    ASSERT_TRUE(probe->SetTimer(8, 60));
    ASSERT_TRUE(other->SetTimer(7, 15));  // same id, another control
    ASSERT_TRUE(duitest::PumpUntil([&] { return probe->Count(L"timer:8") >= 2; }, 5000));
    EXPECT_GT(probe->Count(L"timer:7"), probe->Count(L"timer:8"));
    EXPECT_GT(other->Count(L"timer:7"), 0);
    EXPECT_EQ(other->Count(L"timer:8"), 0);

    probe->KillTimer(7);
    probe->events.clear();
    ASSERT_TRUE(duitest::PumpUntil([&] { return probe->Count(L"timer:8") >= 2; }, 5000));
    EXPECT_EQ(probe->Count(L"timer:7"), 0);

    // A control taken out of the window loses its timers with it.
    auto* strip = static_cast<CContainerUI*>(probe->GetParent());
    strip->SetAutoDestroy(false);
    ASSERT_TRUE(strip->Remove(probe));
    probe->events.clear();
    other->events.clear();
    ASSERT_TRUE(duitest::PumpUntil([&] { return other->Count(L"timer:7") >= 5; }, 5000));
    EXPECT_TRUE(probe->events.empty());
    EXPECT_FALSE(probe->SetTimer(8, 10));
    delete probe;
}

}  // namespace
