/*
 * The library's exported functions: they create and delete the player object and pass the
 * process-wide settings on.
 */
#include "RVPlayerControl.h"
#include "RVPlayerInstance.h"
#include "PlayerLog.h"
#include "PlayerSettings.h"

#include <new>

RVPLAYER_API bool __cdecl CreatePlayerInstance(IRVPlayer** player, HWND window, int, int bufferMs) {
    if (!player) return false;
    *player = nullptr;
    CRVPlayerInstance* instance = new (std::nothrow) CRVPlayerInstance(window, bufferMs);
    if (!instance) return false;
    // A constructor cannot answer a failure, so the object is asked here; the caller's pointer
    // stays null unless everything worked.
    if (!instance->IsUsable()) {
        delete instance;
        return false;
    }
    *player = instance;
    return true;
}

// The cast makes delete work on the class that was created. Null does nothing.
RVPLAYER_API void __cdecl PurePlayerInstance(IRVPlayer* player) { delete static_cast<CRVPlayerInstance*>(player); }

RVPLAYER_API void __cdecl RVPlayerControl_SetStallTimeout(DWORD milliseconds) { SetStallTimeoutMs(milliseconds); }

RVPLAYER_API void __cdecl RVPlayerControl_SetLogSink(PFN_RVPlayerLogSink sink) { SetPlayerLogSink(sink); }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
