#include "GdiplusUse.h"

#include <windows.h>
#include <objidl.h>  // GDI+ needs the COM declarations that lean windows.h leaves out
#include <gdiplus.h>

namespace {

// Needs no initialisation, so nothing of it runs at load.
SRWLOCK g_lock = SRWLOCK_INIT;
int g_users = 0;
ULONG_PTR g_token = 0;

}  // namespace

bool AcquireGdiplus() {
    AcquireSRWLockExclusive(&g_lock);
    if (g_users == 0) {
        Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
        if (Gdiplus::GdiplusStartup(&g_token, &input, nullptr) != Gdiplus::Ok) g_token = 0;
    }
    const bool up = g_token != 0;
    if (up) ++g_users;
    ReleaseSRWLockExclusive(&g_lock);
    return up;
}

void ReleaseGdiplus() {
    AcquireSRWLockExclusive(&g_lock);
    if (g_users > 0 && --g_users == 0) {
        Gdiplus::GdiplusShutdown(g_token);
        g_token = 0;
    }
    ReleaseSRWLockExclusive(&g_lock);
}
