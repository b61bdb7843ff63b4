/*
 * Keeps the stall time-out in one atomic, so threads can set and read it without a lock.
 */
#include "PlayerSettings.h"

#include <atomic>

namespace {
std::atomic<DWORD> g_stallTimeoutMs{kDefaultStallTimeoutMs};
}

DWORD StallTimeoutMs() { return g_stallTimeoutMs.load(); }

void SetStallTimeoutMs(DWORD milliseconds) {
    g_stallTimeoutMs.store(milliseconds ? milliseconds : kDefaultStallTimeoutMs);
}
