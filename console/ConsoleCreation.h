// Makes a console window, as its source asks for it.
#pragma once

#include <windows.h>

class IConsoleLink;

// A new console for `link`: a pop-up window owned by `parent` at the given
// screen rectangle, shown, and announced to the link (ConsoleOpened). Null,
// with nothing made, for a null link or when the window cannot be made.
HWND CreateConsoleWindow(IConsoleLink* link, HWND parent, int left, int top, int right, int bottom);

// What the consoles leave behind in the toolkit when the module is unloaded:
// the skin package and the pictures decoded from it (GDI bitmaps that would
// otherwise outlive the module at every unload). Call when no console is left.
void ReleaseConsoleResources();
