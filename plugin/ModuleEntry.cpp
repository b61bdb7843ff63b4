// Start-up and shut-down of the module: skin package, player library, toolkit.
// GDI+ is not started here (GdiplusUse.h).
#include "ModuleState.h"

#include "ModulePackage.h"

#include <UIlib.h>

#include <cwchar>

namespace {

const wchar_t kPlayerRelativePath[] = L"VelaroPlugin\\RVPlayer.dll";

// The player sits in a sub-folder beside the module; its own dependencies are
// looked up in that folder.
void LoadPlayerLibrary(HINSTANCE instance) {
    wchar_t modulePath[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(instance, modulePath, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
        _wsplitpath_s(modulePath, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0);
        wchar_t playerPath[MAX_PATH + 32] = {};
        if (swprintf(playerPath, MAX_PATH + 32, L"%ls%ls%ls", drive, dir, kPlayerRelativePath) > 0) {
            Module().playerLibrary = LoadLibraryExW(playerPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    if (HMODULE library = Module().playerLibrary) {
        Module().createPlayer = reinterpret_cast<PFN_CreatePlayerInstance>(
            reinterpret_cast<void*>(GetProcAddress(library, "CreatePlayerInstance")));
        Module().purePlayer = reinterpret_cast<PFN_PurePlayerInstance>(
            reinterpret_cast<void*>(GetProcAddress(library, "PurePlayerInstance")));
    }
    if (!PlayerLibraryAvailable()) {
        MessageBoxW(nullptr, L"加载dll失败，请重新安装插件！", L"错误", MB_ICONERROR);
    }
}

// The toolkit finds its skin relative to the folder that holds the module.
void PrepareToolkit(HINSTANCE instance) {
    DuiLib::CPaintManagerUI::SetInstance(instance);
    wchar_t modulePath[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(instance, modulePath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    if (wchar_t* lastSlash = wcsrchr(modulePath, L'\\')) lastSlash[1] = L'\0';
    DuiLib::CPaintManagerUI::SetResourcePath(modulePath);
}

void OnProcessAttach(HINSTANCE instance) {
    Module().instance = instance;
    OpenModulePackage(instance);
    LoadPlayerLibrary(instance);
    PrepareToolkit(instance);
}

void OnProcessDetach() {
    ModuleState& module = Module();
    if (module.playerLibrary) {
        module.createPlayer = nullptr;
        module.purePlayer = nullptr;
        FreeLibrary(module.playerLibrary);
        module.playerLibrary = nullptr;
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: OnProcessAttach(instance); break;
    case DLL_PROCESS_DETACH: OnProcessDetach(); break;
    default: break;
    }
    return TRUE;
}
