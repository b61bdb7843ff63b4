// The host program's checks: each prints one line, a failure makes the
// program's exit status non-zero. Waits pump the thread's messages, as a
// host's user-interface thread does.
#pragma once

#include <windows.h>

namespace msvchost {

// Prints "ok   <what>" or "FAIL <what>"; `what` takes wsprintf's formats.
bool Check(bool passed, const char* what, ...);
int Failures();
void Section(const char* name);

// Handles the thread's messages for about `milliseconds`.
void Pump(DWORD milliseconds);
// Pumps until `done(context)` or the time is up; answers done's last answer.
bool WaitFor(bool (*done)(void* context), void* context, DWORD milliseconds);

// A float as text with two decimals, for the lines (wsprintf has no %f).
struct FloatText {
    char text[32];
    explicit FloatText(float value);
};

}  // namespace msvchost
