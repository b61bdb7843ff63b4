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
    // Not owned; the host's, last handed to SetPluginWndCallback.
    PluginWndCallback* wndCallback = nullptr;
};

ModuleState& Module();

bool PlayerLibraryAvailable();
