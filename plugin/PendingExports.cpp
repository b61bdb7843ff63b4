// Exports whose subsystems are not part of the module yet. They answer the
// failure value, so a host sees "not available" rather than a half feature.
#include "PluginExports.h"

HWND CreatePluginConsoleWnd(XElement*, HWND, int, int, int, int) { return nullptr; }
