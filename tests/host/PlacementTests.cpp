// The arithmetic behind the streamer's mouse drags in the preview.
#include "Placement.h"

#include <gtest/gtest.h>

namespace {

// A 640 x 360 picture shown at half size, 64 picture pixels cut on the left.
ItemPlacement HalfSizeCroppedLeft() {
    ItemPlacement p;
    p.x = 100;
    p.y = 50;
    p.cx = 320;
    p.cy = 180;
    p.nativeWidth = 640;
    p.nativeHeight = 360;
    // The margin is in picture pixels while the box is in output pixels. At 320 / 640 = 0.5 the 64
    // become 32, so the visible part runs from x = 132 to 420; the hit and drag cases further down
    // are worked out from that.
    p.cropLeft = 64;
    return p;
}

TEST(Placement, VisibleRectShrinksTheBoxByTheCropInOutputPixels) {
    ItemPlacement p = HalfSizeCroppedLeft();
    p.cropTop = 36;
    p.cropRight = 20;
    p.cropBottom = 10;
    // Each margin is halved before it is taken off the box: left 100 + 32, top 50 + 18, right 420
    // - 10, bottom 230 - 5.
    PlacementRect v = VisibleRect(p);
    EXPECT_FLOAT_EQ(v.left, 132);
    EXPECT_FLOAT_EQ(v.top, 68);
    EXPECT_FLOAT_EQ(v.right, 410);
    EXPECT_FLOAT_EQ(v.bottom, 225);

    // Without a known picture size the margins count as output pixels.
    ItemPlacement unknown;
    unknown.cropLeft = 10;
    EXPECT_FLOAT_EQ(VisibleRect(unknown).left, 10);
}

struct HitCase {
    const char* what;
    float px, py;
    bool alt;
    DragKind expected;
};

TEST(Placement, HitTestPicksMoveResizeOrTheCroppedEdge) {
    // Visible part: 132..420 x 50..230; grip 6.
    const HitCase cases[] = {
        {"inside", 250, 120, false, DragKind::Move},
        {"bottom-right corner", 424, 226, false, DragKind::Resize},
        {"near the left edge without alt", 134, 120, false, DragKind::Move},
        {"left edge with alt", 134, 120, true, DragKind::CropLeft},
        {"just outside the left edge with alt", 128, 120, true, DragKind::CropLeft},
        {"right edge with alt", 419, 120, true, DragKind::CropRight},
        {"top edge with alt", 250, 53, true, DragKind::CropTop},
        {"bottom edge with alt", 250, 233, true, DragKind::CropBottom},
        {"corner with alt crops rather than resizes", 420, 229, true, DragKind::CropRight},
        {"inside with alt still moves", 250, 120, true, DragKind::Move},
        {"the cropped-away part is not the picture", 110, 120, false, DragKind::None},
        {"outside", 600, 300, false, DragKind::None},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(HitTestPlacement(HalfSizeCroppedLeft(), c.px, c.py, 6, c.alt), c.expected) << c.what;
}

struct DragCase {
    const char* what;
    DragKind kind;
    float dx, dy;
    // The whole placement, so a row also checks what its drag must leave alone.
    ItemPlacement expected;
};

// The default margins are those of the starting placement, so a row that names none expects the
// crop unchanged.
ItemPlacement With(float x, float y, float cx, float cy, float l = 64, float t = 0, float r = 0, float b = 0) {
    ItemPlacement p = HalfSizeCroppedLeft();
    p.x = x;
    p.y = y;
    p.cx = cx;
    p.cy = cy;
    p.cropLeft = l;
    p.cropTop = t;
    p.cropRight = r;
    p.cropBottom = b;
    return p;
}

// The diagonal row projects the dragged corner (576, 180) on the visible diagonal (288, 180):
// 198288 / 115344 = 1.719, giving 550 x 309, and x = 132 - 32 * 1.719 = 77. The smallest row ends
// at 8 output pixels of visible height, a factor of 8 / 180. The same 8 pixels bound the left
// crop: 16 picture pixels must remain, hence 640 - 16 = 624.
TEST(Placement, DragsGiveWholePixelPlacementsWithinLimits) {
    const DragCase cases[] = {
        {"move rounds", DragKind::Move, 30.4f, -10.6f, With(130, 39, 320, 180)},
        {"no drag", DragKind::None, 50, 50, With(100, 50, 320, 180)},
        // Visible 288 x 180 doubled: the visible top-left stays at (132, 50).
        {"resize doubles, keeps the visible corner", DragKind::Resize, 288, 180, With(68, 50, 640, 360)},
        {"resize follows the diagonal", DragKind::Resize, 288, 0, With(77, 50, 550, 309)},
        {"resize stops at the smallest side", DragKind::Resize, -1000, -1000, With(131, 50, 14, 8)},
        // Half size: one output pixel is two picture pixels.
        {"crop left", DragKind::CropLeft, 50, 0, With(100, 50, 320, 180, 164)},
        {"crop left back out", DragKind::CropLeft, -100, 0, With(100, 50, 320, 180, 0)},
        {"crop left stops before the picture vanishes", DragKind::CropLeft, 10000, 0, With(100, 50, 320, 180, 624)},
        {"crop right", DragKind::CropRight, -20, 0, With(100, 50, 320, 180, 64, 0, 40)},
        {"crop top", DragKind::CropTop, 0, 9, With(100, 50, 320, 180, 64, 18)},
        {"crop bottom never negative", DragKind::CropBottom, 0, 1000, With(100, 50, 320, 180, 64, 0, 0, 0)},
        {"crop bottom", DragKind::CropBottom, 0, -30, With(100, 50, 320, 180, 64, 0, 0, 60)},
    };
    for (const DragCase& c : cases) {
        // Each row drags a fresh copy, so the distances are measured from the same start and rows
        // do not build on each other.
        ItemPlacement got = ApplyDrag(HalfSizeCroppedLeft(), c.kind, c.dx, c.dy);
        const ItemPlacement& e = c.expected;
        // Exact comparison is intended: results are rounded to whole pixels, so a fraction left
        // over from the scaling must fail.
        EXPECT_EQ(got.x, e.x) << c.what;
        EXPECT_EQ(got.y, e.y) << c.what;
        EXPECT_EQ(got.cx, e.cx) << c.what;
        EXPECT_EQ(got.cy, e.cy) << c.what;
        EXPECT_EQ(got.cropLeft, e.cropLeft) << c.what;
        EXPECT_EQ(got.cropTop, e.cropTop) << c.what;
        EXPECT_EQ(got.cropRight, e.cropRight) << c.what;
        EXPECT_EQ(got.cropBottom, e.cropBottom) << c.what;
        EXPECT_EQ(got.nativeWidth, 640) << c.what;
    }
}

TEST(Placement, AMarginBeyondTheLimitMayOnlyShrink) {
    ItemPlacement p = HalfSizeCroppedLeft();
    p.cropLeft = 630;  // leaves 10 picture pixels = 5 output pixels, below the limit
    // Inwards by 5 would ask for 640. The margin is neither increased nor pulled back to the limit
    // of 624, so a small drag does not make the picture jump.
    EXPECT_EQ(ApplyDrag(p, DragKind::CropLeft, 5, 0).cropLeft, 630);
    // Outwards by 5 gives back 10 picture pixels, counted from 630 and not from the limit.
    EXPECT_EQ(ApplyDrag(p, DragKind::CropLeft, -5, 0).cropLeft, 620);
}

TEST(Placement, PreviewMappingLetterboxesAndConvertsBothWays) {
    // The smaller ratio wins: 960 / 1280 = 0.75 against 666 / 720 = 0.925. The picture is then 540
    // high, and the spare 126 pixels are split into two bars of 63.
    PreviewMapping wide = FitPreview(1280, 720, 960, 666);
    EXPECT_FLOAT_EQ(wide.scale, 0.75f);
    EXPECT_FLOAT_EQ(wide.offsetX, 0);
    EXPECT_FLOAT_EQ(wide.offsetY, 63);
    EXPECT_FLOAT_EQ(PreviewToOutputX(wide, OutputToPreviewX(wide, 777)), 777);
    // The lower edge of the picture, not of the window: the bar comes off before the division by
    // the scale.
    EXPECT_FLOAT_EQ(PreviewToOutputY(wide, 63 + 540), 720);

    PreviewMapping square = FitPreview(1280, 720, 400, 400);
    EXPECT_FLOAT_EQ(square.scale, 0.3125f);
    EXPECT_FLOAT_EQ(square.offsetY, 87.5f);

    PreviewMapping tall = FitPreview(640, 360, 300, 600);
    EXPECT_FLOAT_EQ(tall.offsetX, 0);
    EXPECT_FLOAT_EQ(tall.offsetY, (600 - 168.75f) / 2);

    // A window without area still gets a scale that can be divided by; 0 would break the
    // conversion back to output pixels.
    PreviewMapping empty = FitPreview(1280, 720, 0, 0);
    EXPECT_FLOAT_EQ(empty.scale, 1);
}

}  // namespace
