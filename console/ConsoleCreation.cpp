/*
 * Makes a console whose object deletes itself with its native window, so callers keep only the
 * handle, and passes the link's detach, the handle query and the toolkit clean-up on to it.
 */
#include "ConsoleCreation.h"

#include "ConsoleWindow.h"

HWND CreateConsoleWindow(IConsoleLink* link, HWND parent, int left, int top, int right, int bottom) {
    if (!link) return nullptr;
    CConsoleWindow* window = new CConsoleWindow(link);
    bool deleted = false;
    window->WatchDeletion(&deleted);
    // Edges in the wrong order give a size of 0: left 300 and right 100 make width 0, not -200.
    const int width = right > left ? right - left : 0;
    const int height = bottom > top ? bottom - top : 0;
    HWND hwnd = window->Create(parent, L"", WS_POPUP, 0, left, top, width, height);
    if (!hwnd) {
        // A window that got as far as WM_NCCREATE was deleted with its handle.
        if (!deleted) delete window;
        return nullptr;
    }
    // The flag is a local of this call and the destructor writes through the pointer, so it must
    // be cleared before returning.
    window->WatchDeletion(nullptr);
    window->ShowWindow(true, true);
    link->ConsoleOpened(window);
    return hwnd;
}

HWND ConsoleWindowHandle(const CConsoleWindow* console) { return console ? console->GetHWND() : nullptr; }

void DetachConsoleLink(CConsoleWindow* console) {
    if (console) console->DetachLink();
}

void ReleaseConsoleResources() { DuiLib::CPaintManagerUI::ClearResourceZip(); }
