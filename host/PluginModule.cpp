#include "PluginModule.h"

namespace {

template <typename Function>
void Resolve(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool CPluginModule::Load(const std::wstring& path, std::wstring& error) {
    Free();
    // The module's own dependencies are looked up beside it first, which
    // needs the full path.
    wchar_t full[MAX_PATH] = {};
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    std::wstring where = length > 0 && length < MAX_PATH ? std::wstring(full, length) : path;
    HMODULE module = LoadLibraryExW(where.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        error = L"cannot load the plug-in " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    PluginEntryPoints entry;
    Resolve(module, "LoadPlugin", entry.LoadPlugin);
    Resolve(module, "UnloadPlugin", entry.UnloadPlugin);
    Resolve(module, "GetPluginName", entry.GetPluginName);
    Resolve(module, "GetPluginDescription", entry.GetPluginDescription);
    Resolve(module, "GetPluginType", entry.GetPluginType);
    Resolve(module, "GetMaxPluginCount", entry.GetMaxPluginCount);
    Resolve(module, "ShowConsoleWndWhenInitAdded", entry.ShowConsoleWndWhenInitAdded);
    Resolve(module, "GetPluginConsoleWndSize", entry.GetPluginConsoleWndSize);
    Resolve(module, "SetPluginWndCallback", entry.SetPluginWndCallback);
    Resolve(module, "CreatePluginConsoleWnd", entry.CreatePluginConsoleWnd);
    Resolve(module, "OnCaptureTypeChange", entry.OnCaptureTypeChange);
    Resolve(module, "OnStartStream", entry.OnStartStream);
    Resolve(module, "OnStopStream", entry.OnStopStream);
    if (!entry.LoadPlugin || !entry.UnloadPlugin || !entry.CreatePluginConsoleWnd) {
        error = L"the plug-in " + path + L" lacks LoadPlugin, UnloadPlugin or CreatePluginConsoleWnd";
        FreeLibrary(module);
        return false;
    }
    m_module = module;
    m_entry = entry;
    m_path = where;
    return true;
}

void CPluginModule::Free() {
    if (!m_module) return;
    m_entry = PluginEntryPoints();
    m_path.clear();
    FreeLibrary(m_module);
    m_module = nullptr;
}
