/*
 * Formats the check lines, counts the failures and runs the timed waits. WaitFor() tests its
 * condition first and then hands the time to Pump() in 20 ms pieces, so even a zero timeout gets
 * one test.
 */
#include "Checks.h"

#include "Freestanding.h"

#include <stdarg.h>

namespace msvchost {

namespace {
int g_failures;
}

bool Check(bool passed, const char* what, ...) {
    char line[1100];
    va_list args;
    va_start(args, what);
    wvsprintfA(line, what, args);
    va_end(args);
    PrintF("%s %s\r\n", passed ? "ok  " : "FAIL", line);
    if (!passed) ++g_failures;
    return passed;
}

int Failures() { return g_failures; }

void Section(const char* name) { PrintF("-- %s\r\n", name); }

void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until input arrives or 10 ms pass, so the loop neither spins nor overruns its
        // time by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

bool WaitFor(bool (*done)(void* context), void* context, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done(context)) return true;
        if (GetTickCount() - start >= milliseconds) return false;
        Pump(20);
    }
}

FloatText::FloatText(float value) {
    const bool negative = value < 0;
    // Rounds to the nearest hundredth: 1.256 becomes 125.6, plus 0.5 is cut to 126, and prints as
    // 1.26.
    const int hundredths = static_cast<int>((negative ? -value : value) * 100.0f + 0.5f);
    wsprintfA(text, "%s%d.%02d", negative ? "-" : "", hundredths / 100, hundredths % 100);
}

}  // namespace msvchost
