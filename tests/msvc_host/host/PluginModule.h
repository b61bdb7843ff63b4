// The plug-in module as the host sees it: a DLL with plain-named C exports.
#pragma once

#include <OBSApi.h>

namespace msvchost {

struct PluginModule {
    HMODULE module = nullptr;
    bool (*LoadPlugin)() = nullptr;
    void (*UnloadPlugin)() = nullptr;
    CTSTR (*GetPluginName)() = nullptr;
    CTSTR (*GetPluginDescription)() = nullptr;
    CTSTR (*GetPluginShortDescription)() = nullptr;
    int (*GetPluginType)() = nullptr;
    int (*GetMaxPluginCount)() = nullptr;
    bool (*ShowConsoleWndWhenInitAdded)() = nullptr;
    bool (*GetPluginConsoleWndSize)(SIZE* size) = nullptr;
    void (*SetPluginWndCallback)(PluginWndCallback* callback) = nullptr;
    HWND (*CreatePluginConsoleWnd)(XElement* element, HWND parent, int left, int top, int right, int bottom) = nullptr;
    bool (*GetPluginAddImageNormal)(BYTE** buffer, int* count) = nullptr;
    bool (*GetPluginAddImageDisabled)(BYTE** buffer, int* count) = nullptr;
    bool (*GetPluginAddImageHover)(BYTE** buffer, int* count) = nullptr;
    bool (*GetPluginAddImagePushed)(BYTE** buffer, int* count) = nullptr;
    int (*GetPluginShortIcon)(BYTE** buffer, int* count) = nullptr;
    void (*OnCaptureTypeChange)(int type, bool flag) = nullptr;
    void (*OnStartStream)() = nullptr;
    void (*OnStopStream)() = nullptr;

    // Loads the module and looks up the 19 exports; checks each step.
    bool Load(const wchar_t* path);
};

}  // namespace msvchost
