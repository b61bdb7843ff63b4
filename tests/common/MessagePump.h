// Running the test thread's window messages while a test waits.
#pragma once

#include <windows.h>

#include <functional>

namespace testing_support {

// Runs the window messages that are queued now (paints included).
inline void Drain() {
    MSG msg;
    for (int guard = 0; guard < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Runs messages until done() or the time is up; answers done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Drain();
    }
    return true;
}

// Runs messages for a while.
inline void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Drain();
    }
}

}  // namespace testing_support
