// The software graphics system, checked through the frame it draws into.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using TexturePtr = std::unique_ptr<Texture, SdkDestroyer>;

namespace {

// Opaque, with three different colour channels, so a swapped channel would show even in the
// background.
const DWORD kBackground = 0xFF102030;

// Opaque 0xAARRGGBB colour as RGBA bytes, the layout of image format 4.
void PutRGBA(std::vector<BYTE>& bytes, DWORD argb) {
    // Red comes first and alpha last: 0xFF112233 becomes 11 22 33 FF.
    bytes.push_back(BYTE(argb >> 16));
    bytes.push_back(BYTE(argb >> 8));
    bytes.push_back(BYTE(argb));
    bytes.push_back(BYTE(argb >> 24));
}

// Channels may differ by one step of rounding.
::testing::AssertionResult Near(DWORD actual, DWORD expected) {
    // Compares the four channels one by one, since a carry between bytes would spoil a plain
    // difference: 0xFF404040 is near 0xFF3F4041, though the numbers lie far apart.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Each test gets a fresh 8 x 8 frame filled with the background. Textures are locals of the test
// body, so they are gone before TearDown removes the graphics system.
class Graphics : public ::testing::Test {
protected:
    static const unsigned kWidth = 8;
    static const unsigned kHeight = 8;

    void SetUp() override {
        // A failed assertion here keeps the test body from running, so the tests use GS without
        // checking it.
        ASSERT_TRUE(OBSControl::InstallSoftwareGraphics(kWidth, kHeight));
        ASSERT_NE(GS, nullptr);
        OBSControl::ClearFrame(kBackground);
    }
    void TearDown() override { OBSControl::UninstallSoftwareGraphics(); }

    // A texture of colour format 4 holding these 0xAARRGGBB pixels, row by row.
    static TexturePtr Make(unsigned width, unsigned height, std::vector<DWORD> argb) {
        TexturePtr texture(GS->NewTexture(width, height, GS_RGBA, nullptr, 0, 0));
        std::vector<BYTE> bytes;
        for (DWORD pixel : argb) PutRGBA(bytes, pixel);
        // The rows are packed, hence a pitch of width * 4; argb must hold width * height pixels.
        // If the texture was refused, the upload is skipped and the caller gets null.
        if (texture) texture->UploadImage(bytes.data(), GS_IMAGEFORMAT_RGBA, width * 4);
        return texture;
    }

    // Fetches the frame again on each call, so it shows the draws made so far.
    static DWORD At(unsigned x, unsigned y) { return OBSControl::GetFramePixels()[y * kWidth + x]; }

    // Every frame pixel, within rounding: the expected one where `expect` gives
    // one, else the background.
    template <class F>
    static void ExpectFrame(F expect) {
        // Taken once, so all 64 pixels come from the same frame.
        std::vector<DWORD> frame = OBSControl::GetFramePixels();
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x) {
                DWORD want = kBackground;
                // A lambda that leaves `want` alone claims the background for that pixel, so an
                // empty one claims that nothing was drawn.
                expect(x, y, want);
                EXPECT_TRUE(Near(frame[y * kWidth + x], want)) << "at " << x << "," << y;
            }
    }
};

TEST_F(Graphics, FullSizeDrawCopiesExactly) {
    std::vector<DWORD> pixels;
    // Twelve different opaque pixels, so a shifted or mirrored copy cannot pass; the last, i = 11,
    // is 0xFFE7E7EF.
    for (unsigned i = 0; i < 12; ++i) pixels.push_back(0xFF000000 | (i * 0x151515u) | i);
    auto texture = Make(4, 3, pixels);
    ASSERT_TRUE(texture);
    // The box is 4 wide and 3 high like the texture, so no blending takes place and the comparison
    // can be exact.
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, 2, 1, 6, 4);
    std::vector<DWORD> frame = OBSControl::GetFramePixels();
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            // Right and bottom edges lie outside the box. Frame pixel (3, 2) is texel (1, 1),
            // which is pixels[5].
            EXPECT_EQ(frame[y * kWidth + x], inside ? pixels[(y - 1) * 4 + (x - 2)] : kBackground)
                << "at " << x << "," << y;
        }
}

TEST_F(Graphics, UploadLayoutsMeetInTheFrame) {
    struct Case {
        GSColorFormat colorFormat;
        GSImageFormat imageFormat;
        BYTE stored[4];  // what MapPixels shows
    };
    // The same colour, 0xFF112233, given as RGBA or BGRA bytes, into either texture layout.
    const Case cases[] = {
        {GS_RGBA, GS_IMAGEFORMAT_RGBA, {0x11, 0x22, 0x33, 0xFF}},
        {GS_RGBA, GS_IMAGEFORMAT_BGRA, {0x11, 0x22, 0x33, 0xFF}},
        {GS_BGRA, GS_IMAGEFORMAT_RGBA, {0x33, 0x22, 0x11, 0xFF}},
        {GS_BGRA, GS_IMAGEFORMAT_BGRA, {0x33, 0x22, 0x11, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colorFormat << "/" << c.imageFormat);
        TexturePtr texture(GS->NewTexture(2, 2, c.colorFormat, nullptr, 0, 0));
        ASSERT_TRUE(texture);
        const BYTE rgba[4] = {0x11, 0x22, 0x33, 0xFF};
        const BYTE bgra[4] = {0x33, 0x22, 0x11, 0xFF};
        const BYTE* pixel = c.imageFormat == GS_IMAGEFORMAT_RGBA ? rgba : bgra;
        // Rows of 12 bytes: a pitch wider than the picture.
        std::vector<BYTE> image(2 * 12, 0xEE);
        // Only 8 of the 12 bytes in a row are picture. An upload that ignored the pitch would take
        // the 0xEE filler as the start of the second row.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) std::memcpy(&image[y * 12 + x * 4], pixel, 4);
        texture->UploadImage(image.data(), c.imageFormat, 12);

        BYTE* data = nullptr;
        UINT pitch = 0;
        ASSERT_TRUE(texture->MapPixels(data, pitch));
        // The texture's own pitch, 2 texels of 4 bytes, and not the 12 of the uploaded image.
        EXPECT_EQ(pitch, 8u);
        // One row down and one texel in: the last texel, which is right only if both rows were
        // placed correctly.
        EXPECT_EQ(0, std::memcmp(data + pitch + 4, c.stored, 4));
        // The mapping has to end before the draw below, because a draw waits for a mapped texture.
        texture->UnmapPixels();

        // The preceding case drew the same colour in the same place, and its pixels would hide a
        // draw that failed.
        OBSControl::ClearFrame(kBackground);
        GS->DrawSprite(texture.get(), 0xFFFFFFFF, 0, 0, 2, 2);
        EXPECT_EQ(At(0, 0), 0xFF112233u);
        EXPECT_EQ(At(1, 1), 0xFF112233u);
        EXPECT_EQ(At(2, 2), kBackground);
    }
}

TEST_F(Graphics, StretchingBlendsNeighboursBilinearly) {
    // Two texels over four pixels: the outer ones keep their texel, the inner
    // ones mix them a quarter and three quarters.
    auto across = Make(2, 1, {0xFF000000, 0xFFFFFFFF});
    // Pixel centres map to (x + 0.5) * 2 / 4 - 0.5. Pixel 1 lands at 0.25, a quarter of white or
    // 0x40; pixel 2 lands at 0.75, or 0xBF. Pixel 0 lands at -0.25 and is held at the first texel.
    GS->DrawSprite(across.get(), 0xFFFFFFFF, 0, 0, 4, 1);
    EXPECT_EQ(At(0, 0), 0xFF000000u);
    EXPECT_TRUE(Near(At(1, 0), 0xFF404040));
    EXPECT_TRUE(Near(At(2, 0), 0xFFBFBFBF));
    EXPECT_EQ(At(3, 0), 0xFFFFFFFFu);
    // A box given right to left mirrors the picture.
    GS->DrawSprite(across.get(), 0xFFFFFFFF, 4, 2, 0, 3);
    EXPECT_EQ(At(0, 2), 0xFFFFFFFFu);
    EXPECT_TRUE(Near(At(1, 2), 0xFFBFBFBF));
    EXPECT_EQ(At(3, 2), 0xFF000000u);

    auto down = Make(1, 2, {0xFFFF0000, 0xFF0000FF});
    // The same stretch along y, in the last frame column. The two colours use different channels,
    // so each weight can be read off by itself.
    GS->DrawSprite(down.get(), 0xFFFFFFFF, 7, 0, 8, 4);
    EXPECT_EQ(At(7, 0), 0xFFFF0000u);
    EXPECT_TRUE(Near(At(7, 1), 0xFFBF0040));
    EXPECT_TRUE(Near(At(7, 2), 0xFF4000BF));
    EXPECT_EQ(At(7, 3), 0xFF0000FFu);

    // Shrinking a 4 x 4 checkerboard to 2 x 2 averages each 2 x 2 block.
    std::vector<DWORD> board;
    for (unsigned i = 0; i < 16; ++i) board.push_back(((i % 4) ^ (i / 4)) & 1 ? 0xFFFFFFFF : 0xFF000000);
    auto shrink = Make(4, 4, board);
    // Each pixel centre falls midway between two texels on both axes. Two white and two black ones
    // average 127.5, so 0x80 is expected within one step.
    GS->DrawSprite(shrink.get(), 0xFFFFFFFF, 4, 4, 6, 6);
    EXPECT_TRUE(Near(At(4, 4), 0xFF808080));
    EXPECT_TRUE(Near(At(5, 5), 0xFF808080));
    EXPECT_EQ(At(6, 6), kBackground);
}

TEST_F(Graphics, AlphaAndTintBlendSourceOver) {
    OBSControl::ClearFrame(0xFF0000FF);
    auto halfRed = Make(1, 1, {0x80FF0000});
    // With alpha 0x80, red gives 128 and the blue below keeps 255 * 127 / 255 = 127, or 0x7F. The
    // frame itself stays opaque. A single texel has no neighbours, so stretching it adds no
    // blending of its own.
    GS->DrawSprite(halfRed.get(), 0xFFFFFFFF, 0, 0, 2, 2);
    EXPECT_TRUE(Near(At(0, 0), 0xFF80007F));
    EXPECT_TRUE(Near(At(1, 1), 0xFF80007F));
    EXPECT_EQ(At(2, 0), 0xFF0000FFu);

    auto white = Make(1, 1, {0xFFFFFFFF});
    GS->DrawSprite(white.get(), 0xFF00FF00, 3, 0, 4, 1);
    EXPECT_EQ(At(3, 0), 0xFF00FF00u) << "the colour multiplies each channel";
    OBSControl::ClearFrame(0xFF000000);
    GS->DrawSprite(white.get(), 0x80FFFFFF, 0, 0, 1, 1);
    EXPECT_TRUE(Near(At(0, 0), 0xFF808080)) << "its alpha fades the sprite";
    // Drawn with a tint of zero alpha, which must leave the black pixel as it was although the
    // texture is opaque white.
    GS->DrawSprite(white.get(), 0x00FFFFFF, 1, 0, 2, 1);
    EXPECT_EQ(At(1, 0), 0xFF000000u);

    // The texel is white beneath its zero alpha, so ignoring the alpha would paint a visible
    // pixel.
    auto clear = Make(1, 1, {0x00FFFFFF});
    GS->DrawSprite(clear.get(), 0xFFFFFFFF, 2, 0, 3, 1);
    EXPECT_EQ(At(2, 0), 0xFF000000u) << "a transparent texel leaves the frame alone";
}

TEST_F(Graphics, CropCutsTextureAndBoxAlike) {
    // Four clearly different colours, so each frame pixel tells which texel it came from.
    const DWORD a = 0xFFAA0000, b = 0xFF00BB00, c = 0xFF0000CC, d = 0xFFDDDDDD;
    auto row = Make(4, 1, {a, b, c, d});

    // One texel from each side at scale 1: the two middle texels in the middle of the box.
    GS->SetDrawCrop(1, 0, 1, 0);
    GS->DrawSprite(row.get(), 0xFFFFFFFF, 0, 0, 4, 1);
    // At scale 2 the box loses two pixels a side; inside it the two texels blend.
    GS->DrawSprite(row.get(), 0xFFFFFFFF, 0, 1, 8, 2);
    // Vertical margins cut rows the same way.
    auto column = Make(1, 4, {a, b, c, d});
    GS->SetDrawCrop(0, 1, 0, 1);
    // The box covers rows 2 to 5; one texel off each end leaves rows 3 and 4.
    GS->DrawSprite(column.get(), 0xFFFFFFFF, 7, 2, 8, 6);
    // Margins that leave nothing draw nothing.
    GS->SetDrawCrop(2, 0, 2, 0);
    // Margins of 2 and 2 use up all four texels, so row 6 must remain background.
    GS->DrawSprite(row.get(), 0xFFFFFFFF, 0, 6, 4, 7);
    // Zeros end cropping.
    GS->SetDrawCrop(0, 0, 0, 0);
    GS->DrawSprite(row.get(), 0xFFFFFFFF, 0, 7, 4, 8);

    // Pixels not named here must be background, which also checks the parts of each box that the
    // crop removed.
    ExpectFrame([&](unsigned x, unsigned y, DWORD& want) {
        if (y == 0 && x == 1) want = b;
        if (y == 0 && x == 2) want = c;
        // Pixel 2 samples at 2.5 / 2 - 0.5 = 0.75, between a and b. Pure b is expected, so
        // blending must not reach into the texels cut away.
        if (y == 1 && x == 2) want = b;
        if (y == 1 && x == 3) want = 0xFF008C33;  // 3/4 b + 1/4 c
        // Pixel 4 samples at 1.75, which gives a quarter of b and three quarters of c.
        if (y == 1 && x == 4) want = 0xFF002F99;
        if (y == 1 && x == 5) want = c;
        if (x == 7 && y == 3) want = b;
        if (x == 7 && y == 4) want = c;
        if (y == 7 && x < 4) want = (x == 0 ? a : x == 1 ? b : x == 2 ? c : d);
    });
}

TEST_F(Graphics, DrawingIsClippedToTheFrame) {
    std::vector<DWORD> pixels;
    // The largest value is 16 * 0x0F = 0xF0 per channel, so no channel overflows into the next and
    // all 16 pixels differ.
    for (unsigned i = 0; i < 16; ++i) pixels.push_back(0xFF000000 | (i + 1) * 0x0F0F0Fu);
    auto texture = Make(4, 4, pixels);
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, -2, -2, 2, 2);
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, 6, 6, 10, 10);
    ExpectFrame([&](unsigned x, unsigned y, DWORD& want) {
        // Two columns and two rows are off the frame, so the corner (0, 0) shows texel (2, 2),
        // pixels[10]. A clipped box must not shift or squeeze the picture.
        if (x < 2 && y < 2) want = pixels[(y + 2) * 4 + x + 2];
        // The mirror case: the box runs past the right and bottom edges, and frame pixel (7, 7)
        // shows texel (1, 1), pixels[5].
        if (x >= 6 && y >= 6) want = pixels[(y - 6) * 4 + x - 6];
    });

    // Far outside, enormous or not a number: nothing drawn, nothing broken.
    OBSControl::ClearFrame(kBackground);
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, 100, 100, 200, 200);
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, -1e30f, -1e30f, -1e29f, -1e29f);
    // Every ordering comparison with NaN is false, so a range check can let it through unless it
    // is written with that in mind.
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, NAN, 0, 4, 4);
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, 0, 0, INFINITY, 4);
    GS->DrawSprite(texture.get(), 0xFFFFFFFF, 3, 3, 3, 6);  // no width
    GS->DrawSprite(nullptr, 0xFFFFFFFF, 0, 0, 8, 8);
    // A single check covers all six draws above, since none of them may change a pixel.
    ExpectFrame([](unsigned, unsigned, DWORD&) {});
}

TEST_F(Graphics, TexturesOfNoSizeOrAbsurdSizeAreRefused) {
    struct Case {
        unsigned width, height;
        GSColorFormat format;
    };
    // In 32 bits, 0x80000000 x 2 texels wraps to 0, and 70000 x 70000 is 4.9 billion, also past
    // the range. A size computed without care would look small and be accepted.
    const Case refused[] = {
        {0, 16, GS_RGBA},          {16, 0, GS_BGRA},
        {0, 0, GS_RGBA},           {0xFFFFFFFFu, 0xFFFFFFFFu, GS_RGBA},  // the byte count would wrap
        {0x80000000u, 2, GS_RGBA}, {70000, 70000, GS_BGRA},
        {16, 16, GS_RGB},  // not a layout this system draws
    };
    for (const Case& c : refused) {
        Texture* texture = GS->NewTexture(c.width, c.height, c.format, nullptr, 0, 0);
        EXPECT_EQ(texture, nullptr) << c.width << " x " << c.height;
        // Null in the passing case; if a texture was made after all, this frees it, and the loop
        // goes on to the remaining sizes.
        SdkDestroy(texture);
    }
    TexturePtr ok(GS->NewTexture(1, 1, GS_BGRA, nullptr, 0, 0));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->GetWidth(), 1u);
    EXPECT_EQ(ok->GetHeight(), 1u);

    // A texture from somewhere else is not drawn (its pixels are unknown here).
    struct Foreign : Texture {
        SDK_DELETING_DESTRUCTOR(Foreign)
        DWORD GetWidth() const override { return 0; }
        DWORD GetHeight() const override { return 0; }
        bool HasAlpha() const override { return false; }
        void UploadImage(const void*, GSImageFormat, UINT) override {}
        bool MapPixels(BYTE*&, UINT&) override { return false; }
        void UnmapPixels() override {}
    } foreign;
    // The call may not assume that every Texture is of the system's own class. It must return
    // normally and leave the frame alone.
    GS->DrawSprite(&foreign, 0xFFFFFFFF, 0, 0, 8, 8);
    ExpectFrame([](unsigned, unsigned, DWORD&) {});
}

// Each upload is a single solid colour, so a draw that sees a whole picture gives a frame of one
// colour, and a mix of old and new rows gives itself away.
TEST_F(Graphics, UploadsOnAnotherThreadNeverTearADraw) {
    const unsigned side = 64;
    TexturePtr texture(GS->NewTexture(side, side, GS_RGBA, nullptr, 0, 0));
    ASSERT_TRUE(texture);
    std::vector<BYTE> red, blue;
    for (unsigned i = 0; i < side * side; ++i) {
        PutRGBA(red, 0xFFFF0000);
        PutRGBA(blue, 0xFF0000FF);
    }
    // Filled before the thread starts, so even the first draw finds red rather than an empty
    // texture.
    texture->UploadImage(red.data(), GS_IMAGEFORMAT_RGBA, side * 4);

    std::atomic<bool> stop{false};
    std::thread player([&] {
        for (unsigned n = 0; !stop; ++n) {
            texture->UploadImage((n & 1 ? blue : red).data(), GS_IMAGEFORMAT_RGBA, side * 4);
            BYTE* data = nullptr;
            UINT pitch = 0;
            // Every eighth round also rewrites the texture through a mapping, the second way in
            // which its pixels can change during a draw.
            if (n % 8 == 0 && texture->MapPixels(data, pitch)) {
                // A mapped texture is being rewritten: a draw must wait for it.
                std::memcpy(data, (n & 2 ? blue : red).data(), side * pitch);
                // Until this call the mapping is open and a draw on the main thread has to wait.
                texture->UnmapPixels();
            }
        }
    });
    unsigned torn = 0;
    for (int i = 0; i < 300; ++i) {
        // The sprite is opaque and covers the whole frame, so nothing of the previous round
        // remains to be mistaken for tearing.
        GS->DrawSprite(texture.get(), 0xFFFFFFFF, 0, 0, kWidth, kHeight);
        std::vector<DWORD> frame = OBSControl::GetFramePixels();
        for (DWORD pixel : frame)
            if (pixel != frame[0]) ++torn;
        // Catches a frame that is uniform but wrong, such as an even purple blended from both
        // colours.
        if (frame[0] != 0xFFFF0000 && frame[0] != 0xFF0000FF) ++torn;
    }
    stop = true;
    // The thread uses the texture and both byte arrays by reference, so it must end before they
    // leave scope. Tears are therefore counted in the loop and asserted only afterwards: leaving
    // early with the thread unjoined would terminate the program.
    player.join();
    EXPECT_EQ(torn, 0u);
}

}  // namespace
