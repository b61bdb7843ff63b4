// The console window the host shows in its panel, one per source.
#include "PluginExports.h"

#include "ConsoleCreation.h"

HWND CreatePluginConsoleWnd(XElement* element, HWND parent, int left, int top, int right, int bottom) {
    return CreateConsoleWindow(element, parent, left, top, right, bottom);
}
