/*
 * Judges pictures by their pixels so that a test can tell what is on the screen. Text goes one
 * way: CellInk lifts a coverage mask out of a screenshot's cell, ReferenceInk draws the expected
 * text into a mask of the same kind, and InkLikeness scores the two against each other. Output
 * frames go another: ItemView maps fractions of an item's picture to frame pixels, and the pattern
 * and placeholder checks sample colours there. Nothing is kept between calls, and an unreadable or
 * empty input gives an empty ink, 0, -1 or false.
 */
#include "Pictures.h"

#include "TestPng.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace e2e {
namespace {

// Colours are 0xRRGGBB, so shift 16 is red, 8 green and 0 blue.
int Channel(DWORD colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// Cuts a coverage mask to the bounding box of its set pixels.
Ink Trim(const std::vector<uint8_t>& mask, int width, int height) {
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[static_cast<size_t>(y) * width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Ink ink;
    // With no pixel set, right is still -1 and left still the full width, so a size taken from
    // them would be meaningless; the ink stays empty.
    if (right < 0) return ink;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    ink.mask.resize(static_cast<size_t>(ink.width) * ink.height);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.mask[static_cast<size_t>(y) * ink.width + x] = mask[static_cast<size_t>(y + top) * width + x + left];
    return ink;
}

// The waiting picture is drawn at its own size, 64 x 64 output pixels.
const int kPlaceholderSide = 64;

// Left to right: entry i is expected at (i + 0.5) / 7 of the picture's width.
const DWORD kBars[7] = {0xEBEBEB, 0xEBEB10, 0x10EBEB, 0x10EB10, 0xEB10EB, 0xEB1010, 0x1010EB};
// Rows of the bars, as fractions of the picture's height: above and below
// the band that carries the guest's name.
const double kBarRows[2] = {0.1, 0.58};
const double kBlockRow = 0.833;

}  // namespace

bool ReadPng(const std::wstring& path, Picture& picture) {
    UINT width = 0, height = 0;
    if (!testing_support::ReadPngPixels(path, width, height, picture.pixels)) return false;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return true;
}

Ink ReferenceInk(const std::wstring& text) {
    const int width = 400, height = 40;
    Ink ink;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return ink;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, the order in which Trim reads the
    // mask.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    LOGFONTW face = {};
    face.lfHeight = -12;
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(face.lfFaceName, L"微软雅黑", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&face);
    if (bitmap && bits && font) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT area = {4, 4, width - 4, height - 4};
        // DT_NOPREFIX keeps an ampersand in the text from being taken as an underline mark. Text
        // wider than the 392 pixel area is clipped.
        DrawTextW(dc, text.c_str(), -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // GDI may batch its drawing; without the flush the bits could be read before the text is
        // in them.
        GdiFlush();
        std::vector<uint8_t> mask(static_cast<size_t>(width) * height);
        const BYTE* p = static_cast<const BYTE*>(bits);
        // White on a zeroed bitmap makes a channel's value the pixel's coverage, so 128 is about
        // half, the same threshold as CellInk's 0.5. The fourth byte is no colour and is left out.
        for (size_t i = 0; i < mask.size(); ++i) mask[i] = std::max({p[i * 4], p[i * 4 + 1], p[i * 4 + 2]}) >= 128;
        ink = Trim(mask, width, height);
        // A bitmap or font still selected into a device context must not be deleted, so the old
        // ones go back first.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
    }
    if (font) DeleteObject(font);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// The cell is clipped to the picture first; a cell wholly outside gives an empty ink.
Ink CellInk(const Picture& picture, const RECT& cell, DWORD textColour) {
    RECT r = {std::max<LONG>(cell.left, 0), std::max<LONG>(cell.top, 0), std::min<LONG>(cell.right, picture.width),
              std::min<LONG>(cell.bottom, picture.height)};
    Ink ink;
    if (r.right <= r.left || r.bottom <= r.top) return ink;
    std::map<DWORD, int> counts;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) ++counts[picture.At(x, y)];
    // The background is the most frequent exact colour, which holds as long as the text fills less
    // of the cell than its flat ground does.
    DWORD background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    // Coverage of a pixel: how far it went from the background towards the
    // text's colour.
    double d[3], length = 0;
    for (int c = 0; c < 3; ++c) {
        d[c] = Channel(textColour, 16 - 8 * c) - Channel(background, 16 - 8 * c);
        length += d[c] * d[c];
    }
    // Text in the background's own colour has no direction to measure along, and the division
    // below would be by zero.
    if (length == 0) return ink;
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height);
    double best = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DWORD p = picture.At(r.left + x, r.top + y);
            double along = 0;
            for (int c = 0; c < 3; ++c) along += (Channel(p, 16 - 8 * c) - Channel(background, 16 - 8 * c)) * d[c];
            // Projection onto the line from background to text colour: 0 is the background, 1 the
            // full text colour, and an edge pixel halfway between gives about 0.5.
            double coverage = along / length;
            mask[static_cast<size_t>(y) * width + x] = coverage >= 0.5;
            if (coverage > best) {
                best = coverage;
                ink.strongest = p;
            }
        }
    // Trim returns a new ink without this colour, so it is carried across the assignment.
    DWORD strongest = ink.strongest;
    ink = Trim(mask, width, height);
    ink.strongest = strongest;
    return ink;
}

// Shared pixels divided by pixels set in either mask, the best of nine shifts by up to one pixel
// each way. With 9 shared and 11 in either the score is 0.82; identical masks give 1.
double InkLikeness(const Ink& a, const Ink& b) {
    if (a.Empty() || b.Empty()) return 0;
    if (std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1) return 0;
    double best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int both = 0, either = 0;
            // The ranges span both masks after the shift, so pixels sticking out of one still
            // count against the likeness.
            for (int y = std::min(0, dy); y < std::max(a.height, b.height + dy); ++y)
                for (int x = std::min(0, dx); x < std::max(a.width, b.width + dx); ++x) {
                    bool inA = x >= 0 && y >= 0 && x < a.width && y < a.height &&
                               a.mask[static_cast<size_t>(y) * a.width + x];
                    int bx = x - dx, by = y - dy;
                    bool inB = bx >= 0 && by >= 0 && bx < b.width && by < b.height &&
                               b.mask[static_cast<size_t>(by) * b.width + bx];
                    both += inA && inB;
                    either += inA || inB;
                }
            if (either) best = std::max(best, static_cast<double>(both) / either);
        }
    return best;
}

// The tolerance holds for each channel by itself, and the top byte is ignored.
bool Near(DWORD a, DWORD b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}

// u and v are fractions of the uncropped picture, and the crop is in its native pixels: left, top,
// right, bottom. A point that is cropped away returns false and leaves `at` untouched.
bool ItemView::Map(double u, double v, POINT& at) const {
    double px = u * nativeWidth, py = v * nativeHeight;
    if (px < crop[0] || py < crop[1] || px > nativeWidth - crop[2] || py > nativeHeight - crop[3]) return false;
    at.x = static_cast<LONG>(std::floor(x + u * cx));
    at.y = static_cast<LONG>(std::floor(y + v * cy));
    return true;
}

RECT ItemView::Visible() const {
    double fx = nativeWidth > 0 ? cx / nativeWidth : 0, fy = nativeHeight > 0 ? cy / nativeHeight : 0;
    // Rounded inwards, so pixels the item covers only in part stay out. With a native width of 640
    // shown at 320, a left crop of 10 moves the edge by 5.
    return RECT{static_cast<LONG>(std::ceil(x + crop[0] * fx)), static_cast<LONG>(std::ceil(y + crop[1] * fy)),
                static_cast<LONG>(std::floor(x + cx - crop[2] * fx)),
                static_cast<LONG>(std::floor(y + cy - crop[3] * fy))};
}

BarCount CountPatternBars(const Picture& frame, const ItemView& item) {
    BarCount count;
    for (double v : kBarRows)
        for (int i = 0; i < 7; ++i) {
            POINT at;
            // Points cropped away or off the frame count neither as visible nor as matching, so
            // callers must look at `visible` too: no matches may just mean nothing to see.
            if (!item.Map((i + 0.5) / 7, v, at) || !frame.Contains(at.x, at.y)) continue;
            ++count.visible;
            // JPEG and the scaling blur the colours a little.
            if (Near(frame.At(at.x, at.y), kBars[i], 48)) ++count.matching;
        }
    return count;
}

bool ShowsPlaceholder(const Picture& frame, const ItemView& item) {
    RECT v = item.Visible();
    // At 128 pixels or more a side, the rows sampled below at 0.1 and 0.9 lie clear of the centred
    // 64 pixel picture.
    if (v.right - v.left < kPlaceholderSide * 2 || v.bottom - v.top < kPlaceholderSide * 2) return false;
    int cx = (v.left + v.right) / 2, cy = (v.top + v.bottom) / 2;
    int lit = 0, total = 0;
    for (int y = cy - kPlaceholderSide / 4; y < cy + kPlaceholderSide / 4; ++y)
        for (int x = cx - kPlaceholderSide / 4; x < cx + kPlaceholderSide / 4; ++x) {
            if (!frame.Contains(x, y)) return false;
            ++total;
            if (!Near(frame.At(x, y), 0, 20)) ++lit;
        }
    // At least half of the middle 32 x 32 pixels must differ from black, 512 of 1024; an all-black
    // box is no placeholder.
    if (lit * 2 < total) return false;
    // Around it the backdrop, where a guest's bars would be.
    for (double fv : {0.1, 0.9})
        for (double fu : {0.1, 0.3, 0.7, 0.9}) {
            int x = static_cast<int>(v.left + fu * (v.right - v.left));
            int y = static_cast<int>(v.top + fv * (v.bottom - v.top));
            if (!frame.Contains(x, y) || !Near(frame.At(x, y), 0, 24)) return false;
        }
    return true;
}

// Scans one row at 401 points and returns the middle of the white stretch as a fraction of the
// width, or -1 without white. White from point 100 to 150 gives 125 / 400 = 0.3125.
double PatternBlockPosition(const Picture& frame, const ItemView& item) {
    int first = -1, last = -1;
    const int steps = 400;
    for (int i = 0; i <= steps; ++i) {
        POINT at;
        if (!item.Map(static_cast<double>(i) / steps, kBlockRow, at) || !frame.Contains(at.x, at.y)) continue;
        if (Near(frame.At(at.x, at.y), 0xFFFFFF, 40)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return first < 0 ? -1 : (first + last) / 2.0 / steps;
}

}  // namespace e2e
