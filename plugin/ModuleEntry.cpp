// Start-up and shut-down of the module: skin package, player library, toolkit.
// Neither GDI+ (GdiplusUse.h) nor the player library is started here: loading
// a library or showing a box under the loader lock would hold up every thread
// of the host that starts, ends or loads a library meanwhile.
#include "ModuleState.h"

#include "ModulePackage.h"
#include "PlayerLibrary.h"

#include <UIlib.h>

#include <cwchar>

namespace {

const wchar_t kPlayerRelativePath[] = L"VelaroPlugin\\RVPlayer.dll";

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
    PrepareToolkit(instance);
}

}  // namespace

// The player sits in a sub-folder beside the module; its own dependencies are
// looked up in that folder.
bool LoadPlayerLibrary() {
    ModuleState& module = Module();
    if (PlayerLibraryAvailable()) return true;
    if (module.playerFailed) return false;
    wchar_t modulePath[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(module.instance, modulePath, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
        _wsplitpath_s(modulePath, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0);
        wchar_t playerPath[MAX_PATH + 32] = {};
        if (swprintf(playerPath, MAX_PATH + 32, L"%ls%ls%ls", drive, dir, kPlayerRelativePath) > 0) {
            module.playerLibrary = LoadLibraryExW(playerPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    if (HMODULE library = module.playerLibrary) {
        module.createPlayer = reinterpret_cast<PFN_CreatePlayerInstance>(
            reinterpret_cast<void*>(GetProcAddress(library, "CreatePlayerInstance")));
        module.purePlayer = reinterpret_cast<PFN_PurePlayerInstance>(
            reinterpret_cast<void*>(GetProcAddress(library, "PurePlayerInstance")));
    }
    if (PlayerLibraryAvailable()) return true;
    module.playerFailed = true;
    FreePlayerLibrary();
    MessageBoxW(nullptr, L"加载dll失败，请重新安装插件！", L"错误", MB_ICONERROR);
    return false;
}

void FreePlayerLibrary() {
    ModuleState& module = Module();
    module.createPlayer = nullptr;
    module.purePlayer = nullptr;
    if (module.playerLibrary) FreeLibrary(module.playerLibrary);
    module.playerLibrary = nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: OnProcessAttach(instance); break;
    // UnloadPlugin frees the player library; a host that unloads the module
    // without calling it gets it freed here. At process exit it is left to
    // the system.
    case DLL_PROCESS_DETACH:
        if (!reserved) FreePlayerLibrary();
        break;
    default: break;
    }
    return TRUE;
}
