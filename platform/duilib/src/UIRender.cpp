// Drawing: colours, pictures (nine-slice), text composited by coverage, and
// the alpha layer for fading controls. AlphaBlend does every write, so the
// alpha channel of a 32-bit target stays meaningful.
#include "UIRender.h"

#include "UIManager.h"
#include "UIScratch.h"
#include "UIUtil.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace DuiLib {
namespace {

const BLENDFUNCTION kPerPixel = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

bool Blend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return true;
    return AlphaBlend(dst, x, y, w, h, src, sx, sy, sw, sh, blend) != FALSE;
}

// Restores the DC's state on every way out.
class SavedDC {
public:
    explicit SavedDC(HDC dc) : m_dc(dc), m_state(SaveDC(dc)) {}
    ~SavedDC() { RestoreDC(m_dc, m_state); }
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;

private:
    HDC m_dc;
    int m_state;
};

// White text drawn on black gives its coverage; the pixels become the text
// colour premultiplied by coverage times the colour's alpha.
void CoverageToColor(BYTE* bits, int count, DWORD color) {
    const unsigned ca = ColorAlpha(color);
    const unsigned cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    for (int i = 0; i < count; ++i) {
        BYTE* p = bits + i * 4;
        unsigned coverage = std::max({p[0], p[1], p[2]});
        unsigned a = coverage * ca / 255;
        p[0] = static_cast<BYTE>(cb * a / 255);
        p[1] = static_cast<BYTE>(cg * a / 255);
        p[2] = static_cast<BYTE>(cr * a / 255);
        p[3] = static_cast<BYTE>(a);
    }
}

struct HtmlRun {
    std::wstring text;
    bool underline;
};

// "{u}" and "{/u}" switch underlining; anything else is text.
std::vector<HtmlRun> SplitHtml(const wchar_t* text) {
    std::vector<HtmlRun> runs;
    bool underline = false;
    std::wstring current;
    auto flush = [&]() {
        if (!current.empty()) runs.push_back(HtmlRun{current, underline});
        current.clear();
    };
    for (const wchar_t* p = text; *p;) {
        if (std::wcsncmp(p, L"{u}", 3) == 0) {
            flush();
            underline = true;
            p += 3;
        } else if (std::wcsncmp(p, L"{/u}", 4) == 0) {
            flush();
            underline = false;
            p += 4;
        } else {
            current += *p++;
        }
    }
    flush();
    return runs;
}

}  // namespace

bool TDrawInfo::Parse(const wchar_t* descriptor) {
    *this = TDrawInfo();
    if (!descriptor) return false;
    if (!std::wcschr(descriptor, L'=')) {
        sFile = descriptor;
        return !sFile.empty();
    }
    const wchar_t* p = descriptor;
    while (*p) {
        while (*p == L' ') ++p;
        const wchar_t* keyStart = p;
        while (*p && *p != L'=' && *p != L' ') ++p;
        std::wstring key(keyStart, p);
        while (*p == L' ') ++p;
        if (*p != L'=') break;
        ++p;
        while (*p == L' ') ++p;
        wchar_t quote = *p;
        if (quote != L'\'' && quote != L'"') break;
        const wchar_t* valueStart = ++p;
        while (*p && *p != quote) ++p;
        std::wstring value(valueStart, p);
        if (*p) ++p;
        if (key == L"file") sFile = value;
        else if (key == L"corner") rcCorners = ui::ParseRect(value.c_str());
        else if (key == L"source") rcSource = ui::ParseRect(value.c_str());
        else if (key == L"fade") uFade = static_cast<BYTE>(std::clamp(ui::ParseInt(value.c_str()), 0, 255));
    }
    return !sFile.empty();
}

HBITMAP CRenderEngine::CreateARGB32Bitmap(HDC hDC, int cx, int cy, BYTE** bits) {
    if (bits) *bits = nullptr;
    if (cx <= 0 || cy <= 0) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(cx) * static_cast<DWORD>(cy) * 4;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    memset(pixels, 0, info.bmiHeader.biSizeImage);
    if (bits) *bits = static_cast<BYTE*>(pixels);
    return bitmap;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
    if (!hDC || ColorAlpha(color) == 0 || ui::IsRectEmptyOrNegative(rc)) return;
    CScratchSurface pixel(hDC, 1, 1);
    if (!pixel.Ok()) return;
    unsigned a = ColorAlpha(color);
    BYTE* p = pixel.Bits();
    p[0] = static_cast<BYTE>((color & 0xFF) * a / 255);
    p[1] = static_cast<BYTE>(((color >> 8) & 0xFF) * a / 255);
    p[2] = static_cast<BYTE>(((color >> 16) & 0xFF) * a / 255);
    p[3] = static_cast<BYTE>(a);
    GdiFlush();
    Blend(hDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, pixel.Dc(), 0, 0, 1, 1, kPerPixel);
}

bool CRenderEngine::DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint, const RECT& rcBmpPart,
                              const RECT& rcCorners, bool bAlpha, BYTE uFade, bool hole, bool xtiled, bool ytiled) {
    if (!hDC || !hBitmap || uFade == 0) return false;
    RECT visible;
    if (!IntersectRect(&visible, &rc, &rcPaint)) return true;
    HDC source = CreateCompatibleDC(hDC);
    if (!source) return false;
    HGDIOBJ old = SelectObject(source, hBitmap);
    bool ok = true;
    {
        SavedDC saved(hDC);
        IntersectClipRect(hDC, visible.left, visible.top, visible.right, visible.bottom);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, uFade, static_cast<BYTE>(bAlpha ? AC_SRC_ALPHA : 0)};

        const int dw = rc.right - rc.left, dh = rc.bottom - rc.top;
        const int sw = rcBmpPart.right - rcBmpPart.left, sh = rcBmpPart.bottom - rcBmpPart.top;
        // Corners larger than the destination are cut so that they still meet.
        int l = std::min<int>(rcCorners.left, sw), r = std::min<int>(rcCorners.right, sw - l);
        int t = std::min<int>(rcCorners.top, sh), b = std::min<int>(rcCorners.bottom, sh - t);
        int dl = std::min(l, dw), dr = std::min(r, dw - dl);
        int dt = std::min(t, dh), db = std::min(b, dh - dt);
        const int sx = rcBmpPart.left, sy = rcBmpPart.top;
        const int x = rc.left, y = rc.top;
        const int cw = dw - dl - dr, ch = dh - dt - db;  // destination middle
        const int scw = sw - l - r, sch = sh - t - b;    // source middle

        auto piece = [&](int px, int py, int pw, int ph, int qx, int qy, int qw, int qh) {
            ok = Blend(hDC, px, py, pw, ph, source, qx, qy, qw, qh, blend) && ok;
        };
        if (!hole) {
            if ((xtiled || ytiled) && scw > 0 && sch > 0) {
                int stepX = xtiled ? scw : cw, stepY = ytiled ? sch : ch;
                for (int oy = 0; stepY > 0 && oy < ch; oy += stepY) {
                    for (int ox = 0; stepX > 0 && ox < cw; ox += stepX) {
                        int pw = std::min(stepX, cw - ox), ph = std::min(stepY, ch - oy);
                        int qw = xtiled ? pw : scw, qh = ytiled ? ph : sch;
                        piece(x + dl + ox, y + dt + oy, pw, ph, sx + l, sy + t, qw, qh);
                    }
                }
            } else {
                piece(x + dl, y + dt, cw, ch, sx + l, sy + t, scw, sch);
            }
        }
        piece(x, y, dl, dt, sx, sy, l, t);                                        // top-left
        piece(x + dl, y, cw, dt, sx + l, sy, scw, t);                             // top
        piece(x + dw - dr, y, dr, dt, sx + sw - r, sy, r, t);                     // top-right
        piece(x, y + dt, dl, ch, sx, sy + t, l, sch);                             // left
        piece(x + dw - dr, y + dt, dr, ch, sx + sw - r, sy + t, r, sch);          // right
        piece(x, y + dh - db, dl, db, sx, sy + sh - b, l, b);                     // bottom-left
        piece(x + dl, y + dh - db, cw, db, sx + l, sy + sh - b, scw, b);          // bottom
        piece(x + dw - dr, y + dh - db, dr, db, sx + sw - r, sy + sh - b, r, b);  // bottom-right
    }
    SelectObject(source, old);
    DeleteDC(source);
    return ok;
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const RECT& rcPaint,
                                    const wchar_t* descriptor) {
    TDrawInfo info;
    if (!info.Parse(descriptor)) return false;
    const TImageInfo* image = CPaintManagerUI::GetImage(info.sFile.c_str());
    if (!image) return false;
    RECT source = info.rcSource;
    if (ui::IsRectEmptyOrNegative(source)) source = RECT{0, 0, image->nX, image->nY};
    source.right = std::min<LONG>(source.right, image->nX);
    source.bottom = std::min<LONG>(source.bottom, image->nY);
    source.left = std::max<LONG>(source.left, 0);
    source.top = std::max<LONG>(source.top, 0);
    if (ui::IsRectEmptyOrNegative(source)) return false;
    return DrawImage(hDC, image->hBitmap, rc, rcPaint, source, info.rcCorners, true, info.uFade);
}

void CRenderEngine::DrawText(HDC hDC, HFONT font, const RECT& rc, const wchar_t* text, DWORD color, UINT uStyle) {
    if (!hDC || !text || !*text || ColorAlpha(color) == 0) return;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return;
    CScratchSurface layer(hDC, w, h);
    if (!layer.Ok()) return;
    HGDIOBJ oldFont = font ? SelectObject(layer.Dc(), font) : nullptr;
    SetBkMode(layer.Dc(), TRANSPARENT);
    SetTextColor(layer.Dc(), RGB(255, 255, 255));
    RECT local = {0, 0, w, h};
    ::DrawTextW(layer.Dc(), text, -1, &local, uStyle | DT_NOPREFIX);
    GdiFlush();
    if (oldFont) SelectObject(layer.Dc(), oldFont);
    CoverageToColor(layer.Bits(), w * h, color);
    Blend(hDC, rc.left, rc.top, w, h, layer.Dc(), 0, 0, w, h, kPerPixel);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, int fontIndex, const RECT& rc, const wchar_t* text,
                                 DWORD color, UINT uStyle) {
    if (!hDC || !text || !*text || ColorAlpha(color) == 0 || !manager) return;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return;
    std::vector<HtmlRun> runs = SplitHtml(text);
    if (runs.empty()) return;
    CScratchSurface layer(hDC, w, h);
    if (!layer.Ok()) return;
    HFONT plain = manager->GetFont(fontIndex);
    HFONT underlined = manager->GetUnderlineFont(fontIndex);
    HGDIOBJ oldFont = SelectObject(layer.Dc(), plain);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(layer.Dc(), &metrics);
    std::vector<int> widths;
    int total = 0;
    for (const HtmlRun& run : runs) {
        SelectObject(layer.Dc(), run.underline ? underlined : plain);
        SIZE size = {};
        GetTextExtentPoint32W(layer.Dc(), run.text.c_str(), static_cast<int>(run.text.size()), &size);
        widths.push_back(size.cx);
        total += size.cx;
    }
    int x = 0;
    if (uStyle & DT_CENTER) x = (w - total) / 2;
    else if (uStyle & DT_RIGHT) x = w - total;
    int y = 0;
    if (uStyle & DT_VCENTER) y = (h - metrics.tmHeight) / 2;
    else if (uStyle & DT_BOTTOM) y = h - metrics.tmHeight;
    SetBkMode(layer.Dc(), TRANSPARENT);
    SetTextColor(layer.Dc(), RGB(255, 255, 255));
    for (size_t i = 0; i < runs.size(); ++i) {
        SelectObject(layer.Dc(), runs[i].underline ? underlined : plain);
        TextOutW(layer.Dc(), x, y, runs[i].text.c_str(), static_cast<int>(runs[i].text.size()));
        x += widths[i];
    }
    GdiFlush();
    SelectObject(layer.Dc(), oldFont);
    CoverageToColor(layer.Bits(), w * h, color);
    Blend(hDC, rc.left, rc.top, w, h, layer.Dc(), 0, 0, w, h, kPerPixel);
}

SIZE CRenderEngine::MeasureText(HDC hDC, HFONT font, const wchar_t* text, int maxWidth, UINT uStyle) {
    SIZE size = {0, 0};
    if (!text) return size;
    HDC dc = CreateCompatibleDC(hDC);
    if (!dc) return size;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    RECT rc = {0, 0, maxWidth > 0 ? maxWidth : 0x7FFF, 0};
    if (!(uStyle & DT_WORDBREAK) || maxWidth <= 0) uStyle = (uStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
    ::DrawTextW(dc, *text ? text : L" ", -1, &rc, (uStyle & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT | DT_NOPREFIX);
    if (oldFont) SelectObject(dc, oldFont);
    DeleteDC(dc);
    size.cx = *text ? rc.right - rc.left : 0;
    size.cy = rc.bottom - rc.top;
    return size;
}

void CRenderEngine::PaintLayerWithAlpha(HDC hDC, const RECT& rcControl, const RECT& rcPaint, BYTE alpha,
                                        const std::function<void(HDC)>& paint) {
    RECT visible;
    if (!hDC || !paint || !IntersectRect(&visible, &rcPaint, &rcControl)) return;
    const int w = rcControl.right, h = rcControl.bottom;
    if (w <= 0 || h <= 0) return;
    HDC dc = CreateCompatibleDC(hDC);
    if (!dc) return;
    HBITMAP layer = CreateARGB32Bitmap(hDC, w, h, nullptr);
    if (layer) {
        HGDIOBJ old = SelectObject(dc, layer);
        paint(dc);
        GdiFlush();
        SelectObject(dc, old);
    }
    DeleteDC(dc);
    if (!layer) return;
    RECT corners = {0, 0, 0, 0};
    DrawImage(hDC, layer, rcControl, visible, rcControl, corners, true, alpha);
    DeleteObject(layer);
}

}  // namespace DuiLib
