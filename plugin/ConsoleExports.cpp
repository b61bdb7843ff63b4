// The console window the host shows in its panel, one per source.
#include "PluginExports.h"

#include "SourceConsole.h"

HWND CreatePluginConsoleWnd(XElement* element, HWND parent, int left, int top, int right, int bottom) {
    return CreateSourceConsole(element, parent, left, top, right, bottom);
}
