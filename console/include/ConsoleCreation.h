// Makes a console window, as its source asks for it.
#pragma once

#include <windows.h>

class CConsoleWindow;
class IConsoleLink;

// A new console for `link`: a pop-up window owned by `parent` at the given
// screen rectangle, shown, and announced to the link (ConsoleOpened). Null,
// with nothing made, for a null link or when the window cannot be made.
HWND CreateConsoleWindow(IConsoleLink* link, HWND parent, int left, int top, int right, int bottom);

// For the link, which knows its console by these alone: the console's window
// (null once it is gone), and the end of the link, after which the console
// gives no command any more (clicks do nothing, playback has no address and no
// sink).
HWND ConsoleWindowHandle(const CConsoleWindow* console);
void DetachConsoleLink(CConsoleWindow* console);

// What the consoles leave behind in the toolkit when the module is unloaded:
// the skin package and the pictures decoded from it (GDI bitmaps that would
// otherwise outlive the module at every unload). Call when no console is left.
void ReleaseConsoleResources();
