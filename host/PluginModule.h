// The plug-in module as the host loads it: by path, with its exports looked up
// by their plain names. Optional exports may be missing (null); the module is
// usable once LoadPlugin, UnloadPlugin and CreatePluginConsoleWnd are there.
#pragma once

#include <OBSApi.h>

#include <string>

struct PluginConsoleSize {
    int width;
    int height;
};

struct PluginEntryPoints {
    bool (*LoadPlugin)() = nullptr;
    void (*UnloadPlugin)() = nullptr;
    CTSTR (*GetPluginName)() = nullptr;
    CTSTR (*GetPluginDescription)() = nullptr;
    int (*GetPluginType)() = nullptr;
    int (*GetMaxPluginCount)() = nullptr;
    bool (*ShowConsoleWndWhenInitAdded)() = nullptr;
    bool (*GetPluginConsoleWndSize)(PluginConsoleSize* size) = nullptr;
    void (*SetPluginWndCallback)(PluginWndCallback* callback) = nullptr;
    HWND (*CreatePluginConsoleWnd)(XElement* element, HWND parent, int left, int top, int right, int bottom) = nullptr;
    void (*OnCaptureTypeChange)(int type, bool flag) = nullptr;
    void (*OnStartStream)() = nullptr;
    void (*OnStopStream)() = nullptr;
};

class CPluginModule {
public:
    CPluginModule() = default;
    ~CPluginModule() { Free(); }

    // False, with the reason, when the file does not load or lacks a required export.
    bool Load(const std::wstring& path, std::wstring& error);
    void Free();
    bool Loaded() const { return m_module != nullptr; }
    const PluginEntryPoints& Entry() const { return m_entry; }
    // The full path the module was loaded from.
    const std::wstring& Path() const { return m_path; }

    CPluginModule(const CPluginModule&) = delete;
    CPluginModule& operator=(const CPluginModule&) = delete;

private:
    HMODULE m_module = nullptr;
    std::wstring m_path;
    PluginEntryPoints m_entry;
};
