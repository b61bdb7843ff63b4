#include "PreviewWindow.h"

#include "WindowThunk.h"

#include <windowsx.h>

#include <cstring>

namespace {

const wchar_t kPreviewClass[] = L"VelaroHostPreview";
const COLORREF kBackground = RGB(0x12, 0x12, 0x14);
const COLORREF kOutline = RGB(0xFF, 0xC8, 0x2E);
const COLORREF kBoxOutline = RGB(0x80, 0x80, 0x80);
const int kGripPixels = 6;  // reach of edges and corner, in preview pixels
const int kHandlePixels = 8;

RECT ToPreview(const PreviewMapping& m, const PlacementRect& r) {
    return {static_cast<LONG>(OutputToPreviewX(m, r.left)), static_cast<LONG>(OutputToPreviewY(m, r.top)),
            static_cast<LONG>(OutputToPreviewX(m, r.right)), static_cast<LONG>(OutputToPreviewY(m, r.bottom))};
}

void Outline(HDC dc, const RECT& r, COLORREF color, int style) {
    HPEN pen = CreatePen(style, 1, color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LPCWSTR CursorFor(DragKind kind) {
    switch (kind) {
    case DragKind::Move: return IDC_SIZEALL;
    case DragKind::Resize: return IDC_SIZENWSE;
    case DragKind::CropLeft:
    case DragKind::CropRight: return IDC_SIZEWE;
    case DragKind::CropTop:
    case DragKind::CropBottom: return IDC_SIZENS;
    case DragKind::None: break;
    }
    return IDC_ARROW;
}

}  // namespace

CPreviewWindow::~CPreviewWindow() {
    if (m_window) DestroyWindow(m_window);
}

bool CPreviewWindow::Create(HWND parent, const RECT& rect, unsigned outputWidth, unsigned outputHeight,
                            IPreviewSite* site) {
    if (m_window || !RegisterClassOnce(HostWindowClass(kPreviewClass, &CPreviewWindow::WindowProc))) return false;
    m_site = site;
    m_outputWidth = outputWidth;
    m_outputHeight = outputHeight;
    m_window = CreateWindowExW(0, kPreviewClass, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                               GetModuleHandleW(nullptr), this);
    return m_window != nullptr;
}

void CPreviewWindow::Move(const RECT& rect) {
    if (m_window) MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CPreviewWindow::SetFrame(HostImage&& frame) {
    m_frame = std::move(frame);
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

PreviewMapping CPreviewWindow::Mapping() const {
    RECT client = {0, 0, 0, 0};
    if (m_window) GetClientRect(m_window, &client);
    return FitPreview(static_cast<float>(m_outputWidth), static_cast<float>(m_outputHeight),
                      static_cast<float>(client.right), static_cast<float>(client.bottom));
}

LRESULT CALLBACK CPreviewWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToObject<CPreviewWindow>(window, message, wParam, lParam);
}

void CPreviewWindow::OnWindowGone() {
    // Nothing but m_window holds the handle.
}

LRESULT CPreviewWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEMOVE: OnPointerMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP:
        if (m_dragging) {
            OnPointerMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ReleaseCapture();  // WM_CAPTURECHANGED ends the drag
        }
        return 0;
    case WM_CAPTURECHANGED: EndDrag(); return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(m_window, &p);
            ItemPlacement placement;
            DragKind kind = m_dragging ? m_dragKind : HitTest(p.x, p.y, placement);
            SetCursor(LoadCursorW(nullptr, CursorFor(kind)));
            return TRUE;
        }
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void CPreviewWindow::Paint() {
    PAINTSTRUCT ps;
    HDC target = BeginPaint(m_window, &ps);
    RECT client;
    GetClientRect(m_window, &client);
    // Drawn off-screen first, so the 30 pictures a second do not flicker.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP buffer = CreateCompatibleBitmap(target, client.right > 0 ? client.right : 1,
                                            client.bottom > 0 ? client.bottom : 1);
    HGDIOBJ oldBitmap = SelectObject(dc, buffer);
    HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);

    PreviewMapping m = Mapping();
    if (!m_frame.pixels.empty()) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = static_cast<LONG>(m_frame.width);
        info.bmiHeader.biHeight = -static_cast<LONG>(m_frame.height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        int left = static_cast<int>(m.offsetX), top = static_cast<int>(m.offsetY);
        int width = static_cast<int>(m_outputWidth * m.scale + 0.5f);
        int height = static_cast<int>(m_outputHeight * m.scale + 0.5f);
        StretchDIBits(dc, left, top, width, height, 0, 0, static_cast<int>(m_frame.width),
                      static_cast<int>(m_frame.height), m_frame.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }

    ItemPlacement placement;
    if (m_site && m_site->GetSelectedPlacement(placement)) {
        RECT box = ToPreview(m, {placement.x, placement.y, placement.x + placement.cx, placement.y + placement.cy});
        RECT visible = ToPreview(m, VisibleRect(placement));
        if (!EqualRect(&box, &visible)) Outline(dc, box, kBoxOutline, PS_DOT);
        Outline(dc, visible, kOutline, PS_SOLID);
        RECT handle = {visible.right - kHandlePixels / 2, visible.bottom - kHandlePixels / 2,
                       visible.right + kHandlePixels / 2, visible.bottom + kHandlePixels / 2};
        HBRUSH handleBrush = CreateSolidBrush(kOutline);
        FillRect(dc, &handle, handleBrush);
        DeleteObject(handleBrush);
    }

    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(buffer);
    DeleteDC(dc);
    EndPaint(m_window, &ps);
}

DragKind CPreviewWindow::HitTest(int x, int y, ItemPlacement& placement) const {
    if (!m_site || !m_site->GetSelectedPlacement(placement)) return DragKind::None;
    PreviewMapping m = Mapping();
    // The thread's key state follows the keys this window was given; the
    // asynchronous state also sees an Alt held while another window had the keyboard.
    bool cropModifier = m_cropModifierHeld || GetKeyState(VK_MENU) < 0 || GetAsyncKeyState(VK_MENU) < 0;
    return HitTestPlacement(placement, PreviewToOutputX(m, static_cast<float>(x)),
                            PreviewToOutputY(m, static_cast<float>(y)), kGripPixels / m.scale, cropModifier);
}

void CPreviewWindow::OnButtonDown(int x, int y) {
    ItemPlacement placement;
    DragKind kind = HitTest(x, y, placement);
    if (kind == DragKind::None) return;
    m_dragging = true;
    m_dragKind = kind;
    m_dragStart = placement;
    m_dragLast = placement;
    m_dragOrigin = {x, y};
    SetCapture(m_window);
}

void CPreviewWindow::OnPointerMove(int x, int y) {
    if (!m_dragging) return;
    float scale = Mapping().scale;
    ItemPlacement next = ApplyDrag(m_dragStart, m_dragKind, (x - m_dragOrigin.x) / scale, (y - m_dragOrigin.y) / scale);
    if (std::memcmp(&next, &m_dragLast, sizeof(next)) == 0) return;
    m_dragLast = next;
    if (m_site) m_site->OnPlacementDragged(next, false);
    InvalidateRect(m_window, nullptr, FALSE);
}

void CPreviewWindow::EndDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    m_dragKind = DragKind::None;
    if (m_site) m_site->OnPlacementDragged(m_dragLast, true);
}
