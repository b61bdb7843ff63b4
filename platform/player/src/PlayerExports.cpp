#include "RVPlayerInstance.h"

#include <new>

RVPLAYER_API bool __cdecl CreatePlayerInstance(IRVPlayer** player, HWND window, int, int bufferMs) {
    if (!player) return false;
    *player = new (std::nothrow) RVPlayerInstance(window, bufferMs);
    return *player != nullptr;
}

RVPLAYER_API void __cdecl PurePlayerInstance(IRVPlayer* player) {
    delete static_cast<RVPlayerInstance*>(player);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
