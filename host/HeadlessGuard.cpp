#include "HeadlessGuard.h"

#include <OBSApi.h>

#include <string>

namespace {

std::wstring TextOf(HWND window, int item) {
    wchar_t buffer[1024] = {};
    if (item < 0) GetWindowTextW(window, buffer, 1024);
    else GetDlgItemTextW(window, item, buffer, 1024);
    return buffer;
}

// Finds a dialog of this process among the top-level windows. FindWindowExW
// rather than EnumWindows: the latter hangs under Wine while the loader lock
// is held by the thread that shows the box.
HWND FindOwnDialog() {
    DWORD self = GetCurrentProcessId();
    for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); box;
         box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner == self && IsWindowVisible(box)) return box;
    }
    return nullptr;
}

}  // namespace

void CHeadlessGuard::Start(DWORD deadlineMs) {
    if (m_thread.joinable()) return;
    m_stop = false;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, ready, deadlineMs] { Watch(ready, deadlineMs); });
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
}

void CHeadlessGuard::Stop() {
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_thread.join();
}

void CHeadlessGuard::Watch(HANDLE ready, DWORD deadlineMs) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // user32 state before anything loads
    SetEvent(ready);
    DWORD start = GetTickCount();
    HWND lastBox = nullptr;
    unsigned tries = 0;
    while (!m_stop) {
        if (GetTickCount() - start > deadlineMs) {
            Log(L"%s", L"host: error the headless run did not end in time; ending the process");
            TerminateProcess(GetCurrentProcess(), 3);
        }
        if (HWND box = FindOwnDialog()) {
            if (box != lastBox) {
                std::wstring line = L"host: answered a message box: " + TextOf(box, -1) + L": " + TextOf(box, 0xFFFF);
                Log(L"%s", line.c_str());
                lastBox = box;
                tries = 0;
            }
            // OK first; a box without that button gets its default answers in turn.
            static const int kAnswers[] = {IDOK, IDCANCEL, IDYES, IDNO, IDABORT};
            int answer = kAnswers[tries++ % (sizeof(kAnswers) / sizeof(kAnswers[0]))];
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        }
        Sleep(50);
    }
}
