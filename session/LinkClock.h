// Where the link session takes its time from. The session measures its periods
// (5000 ms between polls and switch attempts, 12000 ms for the switch-off at
// shutdown) and paces its loop only through this interface, so a test can run
// those periods in milliseconds without changing what the session does.
#pragma once

#include <windows.h>

class ILinkClock {
public:
    virtual ~ILinkClock() {}
    // The 32-bit millisecond tick counter; it wraps, so compare ticks only by
    // unsigned difference.
    virtual DWORD Tick() = 0;
    // Blocks the calling thread for about `milliseconds`.
    virtual void Sleep(DWORD milliseconds) = 0;
};

// GetTickCount and Sleep. One object for the process, never destroyed, safe
// for any number of threads.
ILinkClock* SystemLinkClock();
