/*
 * Loads the plug-in DLL and fills the function pointers through which the test steps call it. Load
 * works in stages and gives up at the first that fails: mapping the module, comparing its import
 * table with the host libraries' exports, then looking up its own exports. The pointers may be
 * called only after Load has answered true.
 */
#include "PluginModule.h"

#include "Checks.h"

namespace msvchost {

namespace {

// The pointer type is deduced from the field passed in, so the signature declared there is what
// callers use; GetProcAddress finds a name and cannot confirm a signature.
template <class Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

// Windows refuses a module whose imports a library does not export (error
// 127); Wine loads it with stubs that end the process when called. So every
// import from the host's libraries is looked up here by its name: it must be
// the library's own export, and none may be a GCC name.
bool CheckHostImports(HMODULE module) {
    // A module handle is the address the image is mapped at, so the offsets in its headers become
    // pointers by adding base.
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int imports = 0, wrong = 0, gccNames = 0;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name; ++d) {
        const char* dll = reinterpret_cast<const char*>(base + d->Name);
        if (lstrcmpiA(dll, "OBSApi.dll") != 0 && lstrcmpiA(dll, "TavrelHelp.dll") != 0) continue;
        HMODULE library = GetModuleHandleA(dll);
        // The two arrays run in parallel: the first still holds the import names, the second the
        // addresses the loader wrote over them, so both must advance together.
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* bound = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++bound) {
            // An import by ordinal has no name to look up and stays out of the count.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = reinterpret_cast<const char*>(
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            ++imports;
            if (name[0] == '_' && name[1] == 'Z') ++gccNames;
            FARPROC exported = library ? GetProcAddress(library, name) : nullptr;
            if (!exported || reinterpret_cast<ULONG_PTR>(exported) != bound->u1.Function) {
                Check(false, "%s exports %s, which the plug-in imports", dll, name);
                ++wrong;
            }
        }
    }
    // Requiring at least one import keeps a module that takes nothing by name from these libraries
    // from passing just because the loop found nothing wrong.
    return Check(wrong == 0 && gccNames == 0 && imports > 0,
                 "all %d imports from OBSApi.dll and TavrelHelp.dll bound to their MSVC-named exports (%d GCC names)",
                 imports, gccNames);
}

}  // namespace

bool PluginModule::Load(const wchar_t* path) {
    // With this flag the search for the DLL's own dependencies starts in the DLL's folder instead
    // of the program's; it needs an absolute path.
    module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!Check(module != nullptr, "LoadLibraryExW of VelaroPlugin.dll (error %u)", module ? 0u : GetLastError()))
        return false;
    if (!CheckHostImports(module)) return false;
    int found = 0;
#define MSVCHOST_RESOLVE(name) found += Resolve(module, #name, name) ? 1 : 0
    MSVCHOST_RESOLVE(LoadPlugin);
    MSVCHOST_RESOLVE(UnloadPlugin);
    MSVCHOST_RESOLVE(GetPluginName);
    MSVCHOST_RESOLVE(GetPluginDescription);
    MSVCHOST_RESOLVE(GetPluginShortDescription);
    MSVCHOST_RESOLVE(GetPluginType);
    MSVCHOST_RESOLVE(GetMaxPluginCount);
    MSVCHOST_RESOLVE(ShowConsoleWndWhenInitAdded);
    MSVCHOST_RESOLVE(GetPluginConsoleWndSize);
    MSVCHOST_RESOLVE(SetPluginWndCallback);
    MSVCHOST_RESOLVE(CreatePluginConsoleWnd);
    MSVCHOST_RESOLVE(GetPluginAddImageNormal);
    MSVCHOST_RESOLVE(GetPluginAddImageDisabled);
    MSVCHOST_RESOLVE(GetPluginAddImageHover);
    MSVCHOST_RESOLVE(GetPluginAddImagePushed);
    MSVCHOST_RESOLVE(GetPluginShortIcon);
    MSVCHOST_RESOLVE(OnCaptureTypeChange);
    MSVCHOST_RESOLVE(OnStartStream);
    MSVCHOST_RESOLVE(OnStopStream);
#undef MSVCHOST_RESOLVE
    return Check(found == 19, "the 19 exports are found by their plain names (%d found)", found);
}

}  // namespace msvchost
