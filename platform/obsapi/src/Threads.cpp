// Threads and re-entrant mutexes. A mutex is a critical section: its holder may
// enter it again, and it is cheap when nobody else wants it.
#include "OBSApi.h"

#include <new>

HANDLE OSCreateThread(XTHREAD procedure, LPVOID parameter) {
    if (!procedure) return nullptr;
    return CreateThread(nullptr, 0, procedure, parameter, 0, nullptr);
}

BOOL OSTerminateThread(HANDLE thread, DWORD milliseconds) {
    if (!thread) return FALSE;
    BOOL endedByItself = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    if (!endedByItself) {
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
