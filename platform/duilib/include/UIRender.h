// Drawing primitives. Everything is composited with AlphaBlend, so painting into
// a 32-bit device-independent bitmap leaves a correct premultiplied alpha
// channel: a control can paint itself into such a bitmap and blend the result
// with a constant opacity (PaintLayerWithAlpha).
#pragma once

#include "UIDefine.h"

#include <functional>

namespace DuiLib {

class CPaintManagerUI;

// A decoded picture: a 32-bit top-down DIB section with premultiplied alpha.
// Owned by the toolkit's image cache; valid until the process ends.
struct TImageInfo {
    HBITMAP hBitmap = nullptr;
    int nX = 0;
    int nY = 0;
    bool bAlpha = false;  // some pixel is not fully opaque
};

// An image attribute of the layout language, parsed: either a bare file name or
// "file='..' corner='l,t,r,b' source='l,t,r,b' fade='0..255'".
struct TDrawInfo {
    CDuiString sFile;
    RECT rcSource = {0, 0, 0, 0};   // empty: the whole picture
    RECT rcCorners = {0, 0, 0, 0};  // nine-slice margins in picture pixels
    BYTE uFade = 255;
    bool Parse(const wchar_t* descriptor);  // false when no file is named
};

class CRenderEngine {
public:
    // Fills rc with an 0xAARRGGBB colour (alpha honoured), clipped to the DC's clip.
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);

    // Draws rcBmpPart of hBitmap into rc. rcCorners keeps those margins unscaled
    // (nine-slice); bAlpha uses the bitmap's own premultiplied alpha; uFade is a
    // constant opacity on top. hole skips the middle; xtiled/ytiled repeat the
    // middle instead of stretching it. Only the part inside rcPaint is touched.
    static bool DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint, const RECT& rcBmpPart,
                          const RECT& rcCorners, bool bAlpha, BYTE uFade = 255, bool hole = false, bool xtiled = false,
                          bool ytiled = false);

    // Draws a picture of the skin package named by an image attribute into rc.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const RECT& rcPaint,
                                const wchar_t* descriptor);

    // Draws text with GDI in the given font and 0xAARRGGBB colour. uStyle takes
    // DrawText flags (DT_LEFT, DT_CENTER, DT_VCENTER, DT_SINGLELINE, DT_END_ELLIPSIS,
    // DT_WORDBREAK, ...). Text is laid out by GDI and composited by its coverage,
    // so it keeps its colour's alpha on transparent targets.
    static void DrawText(HDC hDC, HFONT font, const RECT& rc, const wchar_t* text, DWORD color, UINT uStyle);

    // Text with "{u}...{/u}" underlined runs (single line); other text as is.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, int fontIndex, const RECT& rc, const wchar_t* text,
                             DWORD color, UINT uStyle);

    // Width and height the text needs in that font (single line unless DT_WORDBREAK
    // and a width are given).
    static SIZE MeasureText(HDC hDC, HFONT font, const wchar_t* text, int maxWidth, UINT uStyle);

    // A 32-bit top-down DIB section, zero-filled (fully transparent). The caller
    // owns it (DeleteObject).
    static HBITMAP CreateARGB32Bitmap(HDC hDC, int cx, int cy, BYTE** bits);

    // The alpha painting hook for controls that fade: paint() draws into a
    // transparent bitmap as large as the window area up to rcControl's right and
    // bottom edges, at window coordinates; the part under rcControl (within
    // rcPaint) is then blended onto hDC with its own alpha and the constant
    // opacity alpha.
    static void PaintLayerWithAlpha(HDC hDC, const RECT& rcControl, const RECT& rcPaint, BYTE alpha,
                                    const std::function<void(HDC)>& paint);
};

}  // namespace DuiLib
