// Layout (fixed and flexible sizes, padding, inset, visible, float) and
// painting (colours with alpha, rounded corners, nine-slice pictures, text,
// the alpha layer), read back from real windows.
#include "DuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DuiLib;
using duitest::Pixels;
using duitest::TestWindow;

namespace {

// Opens small skins as real windows and compares control positions or captured pixels with numbers
// worked out by hand. The layout tests share one markup and check it through ExpectPlacements,
// running UpdateLayout first when something has changed. The paint tests capture the window, then
// probe single points, count colours, or gather a text's extent with InkIn. Rectangles leave out
// their right and bottom edges, which the probes and pixel counts rely on.
const wchar_t kLayout[] =
    LR"(<Window>
  <VerticalLayout name="root" inset="5,6,7,8">
    <Control name="top" height="20" />
    <HorizontalLayout name="row" padding="3,4,5,6" childpadding="2">
      <Control name="a" width="50" />
      <Control name="b" />
      <Control name="c" />
      <Control name="d" width="30" padding="1,2,3,4" />
    </HorizontalLayout>
    <Control name="hidden" height="40" visible="false" />
    <Control name="bottom" height="30" />
    <Control name="floater" float="true" />
  </VerticalLayout>
</Window>)";

struct Placement {
    const wchar_t* name;
    RECT rc;
};

// A name that isn't found ends just this helper, and the calling test goes on. A wrong rectangle
// is a soft failure, so the remaining controls are still compared.
void ExpectPlacements(TestWindow& window, const std::vector<Placement>& expected) {
    for (const Placement& p : expected) {
        CControlUI* control = window.Find(p.name);
        ASSERT_NE(control, nullptr) << p.name;
        const RECT& rc = control->GetPos();
        EXPECT_TRUE(EqualRect(&rc, &p.rc)) << "control " << testing::PrintToString(std::wstring(p.name)) << " at "
                                           << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

// The row's height is 186 inside the root, less 20 and 30 for the fixed neighbours and 4 + 6 for
// its own padding: 126, or 30 to 156. Across, 280 less 50 and 30 fixed, 1 + 3 of d's padding and
// three gaps of 2 leaves 190, so b and c get 95 each.
TEST(Layout, FixedAndFlexibleSizesPaddingAndInset) {
    TestWindow window(kLayout);
    ASSERT_TRUE(window.Open(300, 200));
    // Inner area of the root: 5..293 x 6..192. The row shares what the fixed
    // heights and its paddings leave; b and c share the row's free width.
    ExpectPlacements(window, {
                                 {L"root", {0, 0, 300, 200}},
                                 {L"top", {5, 6, 293, 26}},
                                 {L"row", {8, 30, 288, 156}},
                                 {L"a", {8, 30, 58, 156}},
                                 {L"b", {60, 30, 155, 156}},
                                 {L"c", {157, 30, 252, 156}},
                                 {L"d", {255, 32, 285, 152}},
                                 {L"bottom", {5, 162, 293, 192}},
                             });

    // Showing a fixed child takes its height from the flexible one.
    window.Find(L"hidden")->SetVisible(true);
    window.Manager().UpdateLayout();
    ExpectPlacements(window, {
                                 {L"row", {8, 30, 288, 116}},
                                 {L"hidden", {5, 122, 293, 162}},
                                 {L"bottom", {5, 162, 293, 192}},
                             });
}

// Changing top's height forces the siblings to be placed again, which is when a float could be
// swept into the column. That top now ends at 56 proves the layout ran.
TEST(Layout, FloatPanelsStayWhereTheCallerPutsThem) {
    TestWindow window(kLayout);
    ASSERT_TRUE(window.Open(300, 200));
    CControlUI* floater = window.Find(L"floater");
    floater->SetPos(RECT{10, 20, 110, 70});
    window.Find(L"top")->SetFixedHeight(50);  // a new layout of everything
    window.Manager().UpdateLayout();
    ExpectPlacements(window, {{L"floater", {10, 20, 110, 70}}, {L"top", {5, 6, 293, 56}}});
}

// The label needs no window to parse its attribute. Eight digits carry their own alpha with or
// without 0x, six digits after # get alpha FF, and text that is no number gives 0.
TEST(Layout, ColourValuesWithAndWithoutPrefix) {
    struct Case {
        const wchar_t* text;
        DWORD color;
    } cases[] = {
        {L"0xFFFFFFFF", 0xFFFFFFFF}, {L"FF323232", 0xFF323232},   {L"0xC3000000", 0xC3000000},
        {L"#4AB0DE", 0xFF4AB0DE},    {L"0x80FFFFFF", 0x80FFFFFF}, {L"nonsense", 0},
    };
    for (const Case& c : cases) {
        CLabelUI label;
        label.SetAttribute(L"textcolor", c.text);
        EXPECT_EQ(label.GetTextColor(), c.color) << testing::PrintToString(std::wstring(c.text));
    }
}

// 0x80 is 128 of 255, so over blue the first band gives red 128 and blue 255 - 128 = 127, that is
// 0x80007F, with 3 allowed for rounding. The last band has no colour of its own and must show the
// parent's blue exactly.
TEST(Paint, BackgroundColoursBlendByAlphaAndRoundCornersCut) {
    TestWindow window(
        LR"(<Window><VerticalLayout bkcolor="0xFF0000FF">
        <Control name="half" height="40" bkcolor="0x80FF0000" />
        <HorizontalLayout height="40" bkcolor="0xFFFFFFFF">
          <Control name="round" width="40" bkcolor="0xFF000000" borderround="20,20" />
          <Control />
        </HorizontalLayout>
        <Control />
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.Open(200, 120));
    Pixels pixels = window.Capture();
    EXPECT_TRUE(duitest::Near(pixels.At(100, 20), 0x80007F, 3))  // red at half over blue
        << std::hex << pixels.At(100, 20);
    EXPECT_TRUE(duitest::Near(pixels.At(100, 100), 0x0000FF, 0));
    const RECT& round = window.Find(L"round")->GetPos();
    EXPECT_TRUE(duitest::Near(pixels.At(round.left + 20, round.top + 20), 0x000000, 0));
    // One pixel in from a corner is outside the curve whether 20 is taken as its radius or its
    // diameter, so the white row behind must show. right is exclusive, which makes right - 2 the
    // mirror of left + 1.
    EXPECT_TRUE(duitest::Near(pixels.At(round.left + 1, round.top + 1), 0xFFFFFF, 0));
    EXPECT_TRUE(duitest::Near(pixels.At(round.right - 2, round.bottom - 2), 0xFFFFFF, 0));
}

TEST(Paint, NineSliceKeepsTheCornersUnscaled) {
    TestWindow window(L"package.xml");
    ASSERT_TRUE(window.Open(240, 160));
    Pixels pixels = window.Capture();
    const RECT& nine = window.Find(L"nine")->GetPos();
    const RECT& plain = window.Find(L"stretched")->GetPos();
    struct Probe {
        int x, y;
        DWORD nineColor;
    } probes[] = {
        {2, 2, 0xFF0000},   {97, 57, 0xFF0000}, {97, 2, 0xFF0000},                       // corners
        {15, 5, 0x00FF00},  {50, 2, 0x00FF00},  {2, 30, 0x00FF00},  {95, 30, 0x00FF00},  // edges
        {15, 15, 0x0000FF}, {50, 30, 0x0000FF}, {85, 45, 0x0000FF},                      // middle
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(duitest::Near(pixels.At(nine.left + p.x, nine.top + p.y), p.nineColor, 40))
            << p.x << "," << p.y << " " << std::hex << pixels.At(nine.left + p.x, nine.top + p.y);
    }
    // Stretched whole, the same points fall elsewhere in the picture.
    EXPECT_TRUE(duitest::Near(pixels.At(plain.left + 15, plain.top + 5), 0xFF0000, 40));
    EXPECT_TRUE(duitest::Near(pixels.At(plain.left + 15, plain.top + 15), 0xFF0000, 40));
}

// The text's painted pixels: how many, their horizontal extent, and the
// longest run in one row.
struct Ink {
    // left starts too high and right too low, so the first matching pixel replaces both. With no
    // match they stay 10000 and -1, and a check such as left > 150 would pass on an empty cell, so
    // count has to be checked as well.
    int count = 0, left = 10000, right = -1, widestRow = 0;
};
Ink InkIn(const Pixels& pixels, const RECT& rc, DWORD color) {
    Ink ink;
    for (int y = rc.top; y < rc.bottom; ++y) {
        int row = 0;
        for (int x = rc.left; x < rc.right; ++x) {
            // The wide tolerance also takes in softened glyph edges. row goes on counting across
            // gaps, so widestRow is the fullest row's total.
            if (!duitest::Near(pixels.At(x, y), color, 60)) continue;
            ++ink.count;
            ++row;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
        ink.widestRow = std::max(ink.widestRow, row);
    }
    return ink;
}

TEST(Paint, TextAlignsAndUnderlinesHtmlRuns) {
    TestWindow window(
        LR"(<Window><Font name="微软雅黑" size="14" default="true" />
      <VerticalLayout bkcolor="0xFFFFFFFF">
        <Label name="left" height="30" text="申请人" textcolor="0xFF000000" align="left" />
        <Label name="center" height="30" text="申请人" textcolor="FF000000" align="center" />
        <Label name="right" height="30" text="申请人" textcolor="0xFF000000" align="right" />
        <Button name="plain" height="30" text="点击查看更多" textcolor="0xFF4AB0DE" showhtml="true" />
        <Button name="html" height="30" text="{u}点击查看更多{/u}" textcolor="0xFF4AB0DE" showhtml="true" />
        <Control />
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.Open(200, 180));
    Pixels pixels = window.Capture();
    Ink left = InkIn(pixels, window.Find(L"left")->GetPos(), 0x000000);
    Ink center = InkIn(pixels, window.Find(L"center")->GetPos(), 0x000000);
    Ink right = InkIn(pixels, window.Find(L"right")->GetPos(), 0x000000);
    ASSERT_GT(left.count, 20);
    EXPECT_LT(left.left, 4);
    EXPECT_GT(right.right, 195);
    EXPECT_NEAR((center.left + center.right) / 2, 100, 4);
    EXPECT_NEAR(center.count, left.count, left.count / 10);

    Ink plain = InkIn(pixels, window.Find(L"plain")->GetPos(), 0x4AB0DE);
    Ink html = InkIn(pixels, window.Find(L"html")->GetPos(), 0x4AB0DE);
    // Two empty cells would both report left as 10000 and agree in the next check, so there has to
    // be ink first.
    ASSERT_GT(plain.count, 20);
    EXPECT_NEAR(html.left, plain.left, 2);  // the tags take no room
    // An underline fills nearly a whole row, while glyphs leave gaps. For ink from 60 to 140 the
    // bound is 80 * 9 / 10 = 72 pixels: the underlined text must reach it, the plain text must
    // stay below.
    EXPECT_GE(html.widestRow, (html.right - html.left) * 9 / 10);
    EXPECT_LT(plain.widestRow, (plain.right - plain.left) * 9 / 10);
}

// Cells of the same size draw through the same scratch surface, one after the
// other: none may show what the one before it drew.
TEST(Paint, EachTextStartsOnAClearSurface) {
    TestWindow window(
        LR"(<Window><Font name="微软雅黑" size="14" default="true" />
      <VerticalLayout bkcolor="0xFFFFFFFF">
        <Label name="full" height="30" text="申请人申请人" textcolor="0xFFFF0000" align="left" />
        <Label name="short" height="30" text="人" textcolor="0xFF000000" align="right" />
        <Label name="again" height="30" text="人" textcolor="0xFF000000" align="right" />
        <Control />
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.Open(200, 120));
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE(paint);
        Pixels pixels = window.Capture();
        Ink full = InkIn(pixels, window.Find(L"full")->GetPos(), 0xFF0000);
        ASSERT_GT(full.count, 40);
        for (const wchar_t* name : {L"short", L"again"}) {
            const RECT& cell = window.Find(name)->GetPos();
            Ink ink = InkIn(pixels, cell, 0x000000);
            EXPECT_GT(ink.count, 5) << "no text in " << testing::PrintToString(std::wstring(name));
            EXPECT_GT(ink.left, 150) << "ink left over in " << testing::PrintToString(std::wstring(name));
            // The cell is 30 high, so 120 * 30 = 3600 pixels must be near white. This also catches
            // leftovers in a colour the ink count passes over, such as the first cell's red.
            EXPECT_EQ(pixels.Count(RECT{cell.left, cell.top, cell.left + 120, cell.bottom}, 0xFFFFFF, 40),
                      120 * (cell.bottom - cell.top))
                << "the left of " << testing::PrintToString(std::wstring(name)) << " is not clear";
        }
        window.Find(L"full")->Invalidate();
        window.Manager().UpdateNow();
    }
}

// A container that paints itself and its children through the alpha layer.
class CFadeUI : public CContainerUI {
public:
    BYTE alpha = 255;
    // Runs the base class's painting into the layer's DC instead of hDC, so alpha is applied to
    // the finished picture of the children. The call must stay qualified: a plain DoPaint would
    // enter this override again and recurse. The lambda holds references, so it must not be kept
    // past this call.
    void DoPaint(HDC hDC, const RECT& rcPaint) override {
        CRenderEngine::PaintLayerWithAlpha(hDC, m_rcItem, rcPaint, alpha,
                                           [&](HDC layer) { CContainerUI::DoPaint(layer, rcPaint); });
    }
};

TEST(Paint, AlphaLayerBlendsChildrenWithAConstantOpacity) {
    TestWindow window(
        LR"(<Window><Font name="微软雅黑" size="18" default="true" />
      <VerticalLayout bkcolor="0xFFFF0000">
        <Fade name="fade" height="60"><HorizontalLayout>
          <Label name="tip" text="接入失败" align="center" textcolor="0xFFFFFFFF" bkcolor="0xC3000000" />
          <Label name="ink" text="接入失败" align="center" textcolor="0xFF0000FF" />
        </HorizontalLayout></Fade>
        <Control />
      </VerticalLayout></Window>)",
        [](const std::wstring& tag) -> CControlUI* { return tag == L"Fade" ? new CFadeUI : nullptr; });
    ASSERT_TRUE(window.Open(200, 100));
    auto* fade = window.Find<CFadeUI>(L"fade");
    ASSERT_NE(fade, nullptr);
    const RECT& tip = window.Find(L"tip")->GetPos();
    const RECT& ink = window.Find(L"ink")->GetPos();
    // 0xC3 is 195, so the box alone leaves 255 - 195 = 60 of the red. At 128 its strength falls to
    // 195 * 128 / 255, about 98, which leaves 157; at 0 the red is untouched.
    struct Step {
        BYTE alpha;
        int boxRed;  // red of the box corner: the black box over red at that opacity
    } steps[] = {{255, 60}, {128, 157}, {0, 255}};
    for (const Step& step : steps) {
        // Setting the field repaints nothing by itself, so Invalidate and UpdateNow have to follow
        // before the capture.
        fade->alpha = step.alpha;
        fade->Invalidate();
        window.Manager().UpdateNow();
        Pixels pixels = window.Capture();
        DWORD box = pixels.At(tip.left + 2, tip.top + 2);
        EXPECT_NEAR(duitest::Red(box), step.boxRed, 6) << int(step.alpha);
        EXPECT_LE(duitest::Green(box), 2);
        // White text shows as white at full opacity: it is not a hole to the red below.
        if (step.alpha == 255) {
            EXPECT_GT(pixels.Count(tip, 0xFFFFFF, 40), 15);
        }
        if (step.alpha == 128) {
            // Blue text at half opacity over red: both halves mix, nothing adds up.
            EXPECT_GT(pixels.Count(ink, 0x800080, 30), 10);
            // 0xFF0080 would mean that blue was added at half strength without dimming the red
            // below.
            EXPECT_EQ(pixels.Count(ink, 0xFF0080, 30), 0);
        }
        if (step.alpha == 0) {
            // The two labels share the width of 200, so 100 * 60 = 6000 pixels must be pure red: a
            // layer at opacity 0 may not leave a trace.
            EXPECT_EQ(pixels.Count(tip, 0xFF0000, 0), (tip.right - tip.left) * (tip.bottom - tip.top));
        }
    }
}

}  // namespace
