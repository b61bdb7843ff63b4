// Reading the host's PNG pictures back, and the few ways the tests look at
// them: a text in a cell of the console, and the guest picture in the scene.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;  // 0x00RRGGBB

    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

bool ReadPng(const std::wstring& path, Picture& picture);

// The pixels of a text as a mask, cut to the text's bounding box.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> mask;
    DWORD strongest = 0;  // the colour of the most covered pixel (cells only)
    bool Empty() const { return width == 0 || height == 0; }
};

// `text` as the console's toolkit draws its labels with the skin's default
// font (the 12 pixel face of the skin, anti-aliased).
Ink ReferenceInk(const std::wstring& text);

// The ink of a text of colour `textColour` (0xRRGGBB) in `cell` of `picture`,
// taken against the cell's most common colour as its background.
Ink CellInk(const Picture& picture, const RECT& cell, DWORD textColour);

// 0 (nothing alike) to 1 (the same pixels): the overlap of the masks at the
// best of the offsets of at most one pixel; 0 when their sizes differ by more.
double InkLikeness(const Ink& a, const Ink& b);

// Whether the two colours differ by at most `tolerance` in every channel.
bool Near(DWORD a, DWORD b, int tolerance);

// The guest picture of an item: its box in output pixels (x, y, cx, cy), the
// picture's own size and crop margins in picture pixels (left top right bottom).
struct ItemView {
    double x = 0, y = 0, cx = 0, cy = 0;
    double nativeWidth = 0, nativeHeight = 0;
    double crop[4] = {0, 0, 0, 0};

    // Output pixel of a point of the picture given as fractions of its size;
    // false when the crop hides it.
    bool Map(double u, double v, POINT& at) const;
    // The visible part, in output pixels.
    RECT Visible() const;
};

// How many of the service's test pattern's colour bars show where they belong
// in the item's visible part, and how many could be seen at all.
struct BarCount {
    int matching = 0;
    int visible = 0;
};
BarCount CountPatternBars(const Picture& frame, const ItemView& item);

// The placeholder: the waiting picture in the middle of the visible part and
// the dark backdrop where the bars would be.
bool ShowsPlaceholder(const Picture& frame, const ItemView& item);

// Where the white block of the pattern's lower band is, as a fraction of the
// picture's width, or -1 when there is none; it moves with every picture.
double PatternBlockPosition(const Picture& frame, const ItemView& item);

}  // namespace e2e
