/*
 * Paints numbered test frames into a memory bitmap whose pixels the caller reads directly. The
 * constructor sets up the device context, bitmap and fonts and stores the pixel pointer last, so a
 * failed setup leaves it null and Paint then answers null. Each Paint call redraws the whole
 * picture into the same buffer, and the block's place depends on the frame number alone.
 */
#include "TestPattern.h"

#include "win32/Utf.h"

#include <cwchar>

namespace {

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

HFONT MakeFont(int height, int weight) {
    // A negative height asks GDI for that character height, without the internal leading a
    // positive cell height would include.
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"微软雅黑");
}

}  // namespace

CTestPattern::CTestPattern(int width, int height, const std::string& caption)
    : m_width(width), m_height(height), m_caption(win32::Utf8ToWide(caption)) {
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows, as the encoder wants them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc) return;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits) return;
    // The bitmap selected before is kept because GDI does not delete a bitmap that is still
    // selected; the destructor puts the old one back first.
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    m_font = MakeFont(height / 8, FW_BOLD);
    m_smallFont = MakeFont(height / 20, FW_NORMAL);
    SetBkMode(m_dc, TRANSPARENT);
    m_bits = bits;
}

CTestPattern::~CTestPattern() {
    if (m_dc && m_oldBitmap) SelectObject(m_dc, m_oldBitmap);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_font) DeleteObject(m_font);
    if (m_smallFont) DeleteObject(m_smallFont);
    if (m_dc) DeleteDC(m_dc);
}

int CTestPattern::BlockLeft(uint64_t frameNumber, int width) {
    int block = width / 8;
    int travel = width - block;
    if (travel <= 0) return 0;
    // The path out and back is one cycle. For width 640 the block is 80 and the travel 560, so a
    // cycle is 1120 pixels or 140 frames: frame 70 gives 560, the right end, and frame 100 gives
    // phase 800, hence 320 on the way back.
    int phase = static_cast<int>((frameNumber * 8) % static_cast<uint64_t>(2 * travel));
    return phase <= travel ? phase : 2 * travel - phase;  // back and forth
}

const uint8_t* CTestPattern::Paint(uint64_t frameNumber) {
    if (!m_bits) return nullptr;
    static const COLORREF kBars[7] = {RGB(235, 235, 235), RGB(235, 235, 16), RGB(16, 235, 235), RGB(16, 235, 16),
                                      RGB(235, 16, 235),  RGB(235, 16, 16),  RGB(16, 16, 235)};
    int barsBottom = m_height * 2 / 3;
    // Neighbouring bars compute their shared edge by the same formula, so rounding leaves no gap:
    // at width 640 the first ends and the second starts at 91, and the last ends at 640.
    for (int i = 0; i < 7; ++i) Fill(m_dc, m_width * i / 7, 0, m_width * (i + 1) / 7, barsBottom, kBars[i]);
    Fill(m_dc, 0, barsBottom, m_width, m_height, RGB(24, 24, 24));

    int block = m_width / 8;
    int left = BlockLeft(frameNumber, m_width);
    int blockTop = barsBottom + (m_height - barsBottom - block / 2) / 2;
    Fill(m_dc, left, blockTop, left + block, blockTop + block / 2, RGB(255, 255, 255));

    RECT text{0, barsBottom / 2 - m_height / 8, m_width, barsBottom / 2 + m_height / 8};
    HGDIOBJ oldFont = SelectObject(m_dc, m_font);
    Fill(m_dc, 0, text.top, m_width, text.bottom, RGB(0, 0, 0));
    SetTextColor(m_dc, RGB(255, 255, 255));
    DrawTextW(m_dc, m_caption.c_str(), static_cast<int>(m_caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    wchar_t counter[32];
    swprintf(counter, 32, L"%llu", static_cast<unsigned long long>(frameNumber));
    RECT corner{0, m_height - m_height / 12, m_width - 8, m_height};
    SelectObject(m_dc, m_smallFont);
    SetTextColor(m_dc, RGB(200, 200, 200));
    DrawTextW(m_dc, counter, -1, &corner, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(m_dc, oldFont);

    // GDI may batch its drawing calls; without the flush the caller could read pixels that are not
    // painted yet.
    GdiFlush();
    return static_cast<const uint8_t*>(m_bits);
}
