// The main window's arrangement: the toolbar along the top, the scene preview
// on the left and the plug-in's panel (caption bar over the console) on the
// right, as wide as the console the plug-in asks for.
#pragma once

#include <windows.h>

const int kToolbarHeight = 40;
const int kCaptionHeight = 44;
const int kDefaultPreviewWidth = 960;
const SIZE kFallbackConsoleSize = {300, 622};
const DWORD kMainWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
const DWORD kMainWindowExStyle = 0;

struct HostLayout {
    RECT toolbar;
    RECT preview;
    RECT panel;  // caption bar and console area
};

SIZE DefaultClientSize(SIZE console);
// The panel keeps the console's size; the preview takes what is left.
HostLayout ComputeLayout(SIZE client, SIZE console);
// The outer size of the main window for a client area, with its own style.
SIZE MainWindowSizeFor(SIZE client);
