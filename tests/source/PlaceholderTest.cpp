// The placeholder: a translucent backdrop over the box and the skin picture at
// its own size, centred in the part of the box that the crop leaves visible.
#include "SourceFixture.h"

#include "ModulePackage.h"

namespace {

struct PlaceholderCase {
    const char* name;
    int width, height;               // the source's native size
    float left, top, right, bottom;  // crop margins, in native pixels
    float x, y, cx, cy;              // the box
    int pictureX, pictureY;          // where the 64 x 64 picture must land
};

// Box 320 x 240 at (20, 10) unless the case scales it.
const PlaceholderCase kCases[] = {
    {"NoCrop", 320, 240, 0, 0, 0, 0, 20, 10, 320, 240, 20 + 128, 10 + 88},
    // The visible part starts 40 px further right: centred in 280 px.
    {"LeftCrop", 320, 240, 40, 0, 0, 0, 20, 10, 320, 240, 60 + 108, 10 + 88},
    {"AllSides", 320, 240, 10, 20, 30, 40, 20, 10, 320, 240, 30 + 108, 30 + 58},
    // Box at half the native size: margins count half as well.
    {"ScaledBox", 640, 480, 80, 40, 0, 0, 20, 10, 320, 240, 60 + 108, 30 + 78},
};

class PlaceholderPlacement : public SourceTest, public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(PlaceholderPlacement, PictureCentredInTheVisiblePartOverTheBackdrop) {
    const PlaceholderCase& c = GetParam();
    CVelaroSource* source = MakeSource(NewItemData(c.width, c.height, c.left, c.top, c.right, c.bottom));
    DrawFrame(source, c.x, c.y, c.cx, c.cy);

    const int px = c.pictureX, py = c.pictureY;
    // The picture's own pixels, corners included, exactly where expected.
    EXPECT_EQ(Pixel(px, py), kRed);
    EXPECT_EQ(Pixel(px + 63, py + 63), kRed);
    EXPECT_EQ(Pixel(px + 12, py + 30), kGreen);
    EXPECT_EQ(Pixel(px + 51, py + 30), kBlue);
    EXPECT_EQ(Pixel(px + 30, py + 12), kYellow);
    EXPECT_EQ(Pixel(px + 30, py + 51), kCyan);
    // Around it, the backdrop over the whole box, and nothing outside the box.
    EXPECT_EQ(Pixel(px - 1, py + 30), kBackdrop);
    EXPECT_EQ(Pixel(px + 64, py + 30), kBackdrop);
    EXPECT_EQ(Pixel(px + 30, py - 1), kBackdrop);
    EXPECT_EQ(Pixel(px + 30, py + 64), kBackdrop);
    EXPECT_EQ(Pixel(unsigned(c.x), unsigned(c.y)), kBackdrop);
    EXPECT_EQ(Pixel(unsigned(c.x + c.cx - 1), unsigned(c.y + c.cy - 1)), kBackdrop);
    EXPECT_EQ(Pixel(unsigned(c.x - 1), unsigned(c.y)), kCleared);
    EXPECT_EQ(Pixel(unsigned(c.x + c.cx), unsigned(c.y + c.cy)), kCleared);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceholderPlacement, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 40 x 40 box cuts 12 px from each side of the picture: the first visible
// column and row are the green and yellow lines at 12, the last the blue and
// cyan ones at 51.
TEST_F(SourceTest, SmallBoxCutsThePictureEquallyAndEndsTheCrop) {
    CVelaroSource* source = MakeSource(NewItemData(40, 40));
    DrawFrame(source, 100, 100, 40, 40);
    EXPECT_EQ(Pixel(100, 120), kGreen);
    EXPECT_EQ(Pixel(139, 120), kBlue);
    EXPECT_EQ(Pixel(120, 100), kYellow);
    EXPECT_EQ(Pixel(120, 139), kCyan);
    EXPECT_EQ(Pixel(99, 120), kCleared);
    EXPECT_EQ(Pixel(140, 120), kCleared);
    EXPECT_EQ(Pixel(120, 99), kCleared);
    EXPECT_EQ(Pixel(120, 140), kCleared);

    // The next sprite is drawn whole again.
    Texture* white = GS->NewTexture(4, 4, GS_RGBA, nullptr, FALSE, FALSE);
    ASSERT_NE(white, nullptr);
    std::vector<unsigned char> bytes(4 * 4 * 4, 0xFF);
    white->UploadImage(bytes.data(), GS_IMAGEFORMAT_RGBA, 16);
    OBSControl::ClearFrame(kCleared);
    GS->DrawSprite(white, 0xFFFFFFFF, 0, 0, 4, 4);
    m_pixels = OBSControl::GetFramePixels();
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFF);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFF);
    SdkDestroy(white);
}

TEST_F(SourceTest, WithoutTheSkinPictureOnlyTheBackdropIsDrawn) {
    CloseModulePackage();
    CVelaroSource* source = MakeSource(NewItemData(320, 240));
    DrawFrame(source, 20, 10, 320, 240);
    for (unsigned x : {20u, 180u, 339u}) {
        for (unsigned y : {10u, 130u, 249u}) EXPECT_EQ(Pixel(x, y), kBackdrop) << x << "," << y;
    }
    EXPECT_EQ(Pixel(19, 130), kCleared);
}

TEST_F(SourceTest, WithoutANativeSizeNothingIsDrawn) {
    CVelaroSource* source = MakeSource(NewItemData(0, 0));
    DrawFrame(source, 20, 10, 320, 240);
    EXPECT_EQ(Pixel(180, 130), kCleared);
    EXPECT_EQ(SourceSizeOf(*source).x, 0.0f);
}

}  // namespace
