// The functions the host looks up by name in the module.
#pragma once

#include <OBSApi.h>

#define VELARO_EXPORT extern "C" __declspec(dllexport)

struct PluginWndSize {
    int width;
    int height;
};

VELARO_EXPORT bool LoadPlugin();
VELARO_EXPORT void UnloadPlugin();
VELARO_EXPORT CTSTR GetPluginName();
VELARO_EXPORT CTSTR GetPluginDescription();
VELARO_EXPORT CTSTR GetPluginShortDescription();
VELARO_EXPORT int GetPluginType();
VELARO_EXPORT int GetMaxPluginCount();
VELARO_EXPORT bool ShowConsoleWndWhenInitAdded();
VELARO_EXPORT bool GetPluginConsoleWndSize(PluginWndSize* size);
VELARO_EXPORT void SetPluginWndCallback(PluginWndCallback* callback);
VELARO_EXPORT HWND CreatePluginConsoleWnd(XElement* element, HWND parent, int left, int top, int right, int bottom);
VELARO_EXPORT void OnCaptureTypeChange(int type, bool flag);
VELARO_EXPORT void OnStartStream();
VELARO_EXPORT void OnStopStream();

VELARO_EXPORT bool GetPluginAddImageNormal(BYTE** buffer, int* count);
VELARO_EXPORT bool GetPluginAddImageDisabled(BYTE** buffer, int* count);
VELARO_EXPORT bool GetPluginAddImageHover(BYTE** buffer, int* count);
VELARO_EXPORT bool GetPluginAddImagePushed(BYTE** buffer, int* count);
VELARO_EXPORT int GetPluginShortIcon(BYTE** buffer, int* count);
