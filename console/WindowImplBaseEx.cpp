#include "WindowImplBaseEx.h"

namespace {
HWND g_runningDialogBox = nullptr;
}  // namespace

HWND WindowImplBaseEx::RunningDialogBox() { return g_runningDialogBox; }

LRESULT WindowImplBaseEx::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (uMsg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) g_runningDialogBox = reinterpret_cast<HWND>(lParam);
    bHandled = false;
    return 0;
}

LRESULT WindowImplBaseEx::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // The toolkit makes no drop-shadow companion window, so an enabled window
    // has nothing of its own to take down: the default handling destroys it.
    bHandled = !IsWindowEnabled(m_hWnd);
    return 0;
}

LRESULT WindowImplBaseEx::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    if ((wParam & 0xFFF0) != SC_CLOSE || IsWindowEnabled(m_hWnd)) return 0;
    if (g_runningDialogBox && IsWindow(g_runningDialogBox)) SetFocus(g_runningDialogBox);
    bHandled = TRUE;
    return 0;
}
