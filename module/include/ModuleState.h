// State that exists once per process while the module is loaded.
#pragma once

#include <OBSApi.h>
#include <IRVPlayer.h>

struct ModuleState {
    HINSTANCE instance = nullptr;
    // LoadPlugin took a hold on GDI+ (GdiplusUse.h), which UnloadPlugin gives back.
    bool holdsGdiplus = false;
    HMODULE playerLibrary = nullptr;
    // Both null when the library or either entry point is missing.
    PFN_CreatePlayerInstance createPlayer = nullptr;
    PFN_PurePlayerInstance purePlayer = nullptr;
    // LoadPlugin tried the player library and it could not be used: the box
    // was shown, and LoadPlugin answers false from then on.
    bool playerFailed = false;
    // Not owned; the host's, last handed to SetPluginWndCallback.
    PluginWndCallback* wndCallback = nullptr;
    // See ReleaseWhenUnused.
    int openConsoles = 0;
    void (*releaseWhenUnused)() = nullptr;
};

ModuleState& Module();

bool PlayerLibraryAvailable();

// The console's pictures, the module's GDI+ hold and the player library serve
// the plug-in from LoadPlugin to UnloadPlugin and every console window still
// open, which the host may keep across UnloadPlugin. UnloadPlugin hands over
// what frees them (`release`): it runs now when no console is open, else when
// the last one closes. LoadPlugin takes that back (CancelReleaseWhenUnused).
// Host user-interface thread only.
void ReleaseWhenUnused(void (*release)());
void CancelReleaseWhenUnused();
// Held by each console window for its lifetime (constructed before the
// toolkit's window parts, destroyed after them).
struct ConsoleModuleUse {
    ConsoleModuleUse();
    ~ConsoleModuleUse();
    ConsoleModuleUse(const ConsoleModuleUse&) = delete;
    ConsoleModuleUse& operator=(const ConsoleModuleUse&) = delete;
};
