#include "HostPanel.h"

#include "WindowThunk.h"

#include "HostLayout.h"

namespace {

const wchar_t kPanelClass[] = L"VelaroHostPanel";
const COLORREF kCaptionColor = RGB(0x2B, 0x2F, 0x3A);
const COLORREF kCaptionTextColor = RGB(0xF0, 0xF0, 0xF0);
const COLORREF kAreaColor = RGB(0x1E, 0x21, 0x28);
const COLORREF kNoteColor = RGB(0x90, 0x94, 0x9C);

}  // namespace

CHostPanel::~CHostPanel() {
    if (m_window) DestroyWindow(m_window);
    if (m_font) DeleteObject(m_font);
    if (m_captionBrush) DeleteObject(m_captionBrush);
}

bool CHostPanel::Create(HWND parent, const RECT& rect, SIZE consoleSize) {
    if (m_window || !RegisterClassOnce(HostWindowClass(kPanelClass, &CHostPanel::WindowProc))) return false;
    m_consoleSize = consoleSize;
    m_font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    m_captionBrush = CreateSolidBrush(kCaptionColor);
    m_window = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                               GetModuleHandleW(nullptr), this);
    if (!m_window) return false;
    m_captionLabel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                                     10, 0, (rect.right - rect.left) - 20, kCaptionHeight, m_window, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    SendMessageW(m_captionLabel, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return true;
}

void CHostPanel::Move(const RECT& rect) {
    if (!m_window) return;
    MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    PlaceConsole();
}

void CHostPanel::SetCaption(const std::wstring& text) {
    if (m_captionLabel) SetWindowTextW(m_captionLabel, text.c_str());
}

std::wstring CHostPanel::Caption() const {
    if (!m_captionLabel) return std::wstring();
    int length = GetWindowTextLengthW(m_captionLabel);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(m_captionLabel, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

bool CHostPanel::AddButton(const std::wstring& name, const std::wstring& text, const RECT& rect,
                           CAPTIONBUTTONPROC click, void* context) {
    if (!m_window || name.empty()) return false;
    RemoveButton(name);
    Button button;
    button.id = m_nextId++;
    button.click = click;
    button.context = context;
    button.info.name = name;
    button.info.text = text;
    button.info.rect = rect;
    button.info.window = CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                         rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_window,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)),
                                         GetModuleHandleW(nullptr), nullptr);
    if (!button.info.window) return false;
    SendMessageW(button.info.window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    // The caption label must not cover the buttons.
    RECT label;
    GetWindowRect(m_captionLabel, &label);
    if (rect.left - 10 < label.right - label.left && rect.left > 10)
        SetWindowPos(m_captionLabel, nullptr, 0, 0, rect.left - 10 - 4, kCaptionHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_buttons.push_back(button);
    return true;
}

bool CHostPanel::RemoveButton(const std::wstring& name) {
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        if (it->info.name != name) continue;
        HWND control = it->info.window;
        m_buttons.erase(it);
        DestroyWindow(control);
        return true;
    }
    return false;
}

std::vector<CaptionButtonInfo> CHostPanel::Buttons() const {
    std::vector<CaptionButtonInfo> infos;
    for (const Button& button : m_buttons) infos.push_back(button.info);
    return infos;
}

bool CHostPanel::ClickButton(const std::wstring& name) {
    for (const Button& button : m_buttons) {
        if (button.info.name != name) continue;
        SendMessageW(button.info.window, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

void CHostPanel::SetConsole(HWND console) {
    m_console = console;
    PlaceConsole();
    if (m_window) InvalidateRect(m_window, nullptr, TRUE);
}

void CHostPanel::ShowConsole(bool show) {
    if (m_console && IsWindow(m_console)) ShowWindow(m_console, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

RECT CHostPanel::ConsoleScreenRect() const {
    POINT origin = {0, kCaptionHeight};
    if (m_window) ClientToScreen(m_window, &origin);
    return {origin.x, origin.y, origin.x + m_consoleSize.cx, origin.y + m_consoleSize.cy};
}

void CHostPanel::PlaceConsole() {
    if (!m_console || !IsWindow(m_console)) return;
    RECT r = ConsoleScreenRect();
    SetWindowPos(m_console, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHostPanel::SetEmptyNote(const std::wstring& text) {
    m_emptyNote = text;
    if (m_window) InvalidateRect(m_window, nullptr, TRUE);
}

LRESULT CALLBACK CHostPanel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToObject<CHostPanel>(window, message, wParam, lParam);
}

void CHostPanel::OnWindowGone() {
    m_captionLabel = nullptr;
    m_buttons.clear();
}

LRESULT CHostPanel::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kCaptionTextColor);
        SetBkColor(dc, kCaptionColor);
        return reinterpret_cast<LRESULT>(m_captionBrush);
    }
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void CHostPanel::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_window, &ps);
    RECT client;
    GetClientRect(m_window, &client);
    RECT caption = {0, 0, client.right, kCaptionHeight};
    FillRect(dc, &caption, m_captionBrush);
    RECT area = {0, kCaptionHeight, client.right, client.bottom};
    HBRUSH areaBrush = CreateSolidBrush(kAreaColor);
    FillRect(dc, &area, areaBrush);
    DeleteObject(areaBrush);
    if ((!m_console || !IsWindow(m_console)) && !m_emptyNote.empty()) {
        HGDIOBJ oldFont = SelectObject(dc, m_font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kNoteColor);
        RECT note = {12, kCaptionHeight + 12, client.right - 12, client.bottom - 12};
        DrawTextW(dc, m_emptyNote.c_str(), -1, &note, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    EndPaint(m_window, &ps);
}

void CHostPanel::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    for (const Button& button : m_buttons) {
        if (button.id != id) continue;
        // The click function may add or remove buttons; it gets its own copies.
        CAPTIONBUTTONPROC click = button.click;
        std::wstring name = button.info.name;
        if (click) click(1, name.c_str());
        return;
    }
}
