// Process-wide settings of the player library.
#pragma once

#include <windows.h>

// A stream that sends nothing for this long is lost; also the longest wait for
// a connection or for the response headers.
const DWORD kDefaultStallTimeoutMs = 5000;

// The time-out for playbacks started from now on.
DWORD StallTimeoutMs();
// 0 restores the default.
void SetStallTimeoutMs(DWORD milliseconds);
