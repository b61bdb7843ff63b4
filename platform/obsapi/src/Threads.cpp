// Threads and re-entrant mutexes. A mutex is a critical section: its holder may
// enter it again, and it is cheap when nobody else wants it.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include <new>
#include <vector>

namespace {
volatile LONG g_terminateCalls = 0;
volatile LONG g_terminateForced = 0;
volatile LONG g_creationsToRefuse = 0;
volatile LONG g_returnedProcedures = 0;

// A host's thread start may do work of its own after the procedure returns;
// this one counts the procedures that returned to it.
struct ThreadStart {
    XTHREAD procedure;
    LPVOID parameter;
};

DWORD WINAPI StartThread(LPVOID param) {
    ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    const DWORD result = start.procedure(start.parameter);
    InterlockedIncrement(&g_returnedProcedures);
    return result;
}

// Every thread made here, until it is seen to have ended, so that tests can
// tell whether a thread ended by itself.
CRITICAL_SECTION* MadeLock() {
    static CRITICAL_SECTION* section = [] {
        auto* s = new CRITICAL_SECTION;
        InitializeCriticalSection(s);
        return s;
    }();
    return section;
}
std::vector<HANDLE>& Made() {
    static auto* made = new std::vector<HANDLE>;
    return *made;
}

// Under MadeLock.
int ForgetEndedThreads() {
    auto& made = Made();
    size_t kept = 0;
    for (HANDLE thread : made) {
        if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) CloseHandle(thread);
        else made[kept++] = thread;
    }
    made.resize(kept);
    return static_cast<int>(kept);
}
}  // namespace

int OBSControl::CountRunningThreads() {
    EnterCriticalSection(MadeLock());
    const int running = ForgetEndedThreads();
    LeaveCriticalSection(MadeLock());
    return running;
}

OBSControl::ThreadTerminations OBSControl::GetThreadTerminations() {
    return ThreadTerminations{InterlockedCompareExchange(&g_terminateCalls, 0, 0),
                              InterlockedCompareExchange(&g_terminateForced, 0, 0)};
}

void OBSControl::RefuseThreadCreations(int count) { InterlockedExchange(&g_creationsToRefuse, count); }

long OBSControl::CountReturnedThreadProcedures() { return InterlockedCompareExchange(&g_returnedProcedures, 0, 0); }

HANDLE OSCreateThread(XTHREAD procedure, LPVOID parameter) {
    if (!procedure) return nullptr;
    if (InterlockedCompareExchange(&g_creationsToRefuse, 0, 0) > 0 && InterlockedDecrement(&g_creationsToRefuse) >= 0)
        return nullptr;
    ThreadStart* start = new (std::nothrow) ThreadStart{procedure, parameter};
    if (!start) return nullptr;
    HANDLE thread = CreateThread(nullptr, 0, StartThread, start, 0, nullptr);
    if (!thread) {
        delete start;
        return nullptr;
    }
    HANDLE own = nullptr;
    if (thread && DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0)) {
        EnterCriticalSection(MadeLock());
        ForgetEndedThreads();
        try {
            Made().push_back(own);
        } catch (...) {
            CloseHandle(own);
        }
        LeaveCriticalSection(MadeLock());
    }
    return thread;
}

BOOL OSTerminateThread(HANDLE thread, DWORD milliseconds) {
    if (!thread) return FALSE;
    InterlockedIncrement(&g_terminateCalls);
    BOOL endedByItself = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    if (!endedByItself) {
        InterlockedIncrement(&g_terminateForced);
        TerminateThread(thread, 0);
        // TerminateThread only asks; the handle must not go before the thread is gone.
        WaitForSingleObject(thread, 5000);
    }
    CloseHandle(thread);
    return endedByItself;
}

HANDLE OSCreateMutex() {
    CRITICAL_SECTION* section = new (std::nothrow) CRITICAL_SECTION;
    if (!section) return nullptr;
    InitializeCriticalSection(section);
    return static_cast<HANDLE>(section);
}

void OSEnterMutex(HANDLE mutex) {
    if (mutex) EnterCriticalSection(static_cast<CRITICAL_SECTION*>(mutex));
}

BOOL OSTryEnterMutex(HANDLE mutex) {
    return mutex ? TryEnterCriticalSection(static_cast<CRITICAL_SECTION*>(mutex)) : FALSE;
}

void OSLeaveMutex(HANDLE mutex) {
    if (mutex) LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(mutex));
}

void OSCloseMutex(HANDLE mutex) {
    if (!mutex) return;
    CRITICAL_SECTION* section = static_cast<CRITICAL_SECTION*>(mutex);
    DeleteCriticalSection(section);
    delete section;
}
