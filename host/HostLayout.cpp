/*
 * Computes the main window's arrangement as plain arithmetic on sizes, moving no window itself.
 */
#include "HostLayout.h"

#include <algorithm>

SIZE DefaultClientSize(SIZE console) {
    return {kDefaultPreviewWidth + console.cx, kToolbarHeight + kCaptionHeight + console.cy};
}

HostLayout ComputeLayout(SIZE client, SIZE console) {
    HostLayout layout;
    LONG width = std::max<LONG>(client.cx, 0);
    LONG height = std::max<LONG>(client.cy, 0);
    // The panel keeps its width until the client is narrower than the console. A 1260 wide client
    // with a 300 wide console gives 960; a 200 wide one gives 0 and an empty preview.
    LONG panelLeft = std::max<LONG>(width - console.cx, 0);
    layout.toolbar = {0, 0, width, std::min<LONG>(kToolbarHeight, height)};
    layout.preview = {0, layout.toolbar.bottom, panelLeft, height};
    layout.panel = {panelLeft, layout.toolbar.bottom, width,
                    std::min<LONG>(layout.toolbar.bottom + kCaptionHeight + console.cy, height)};
    return layout;
}

SIZE MainWindowSizeFor(SIZE client) {
    RECT r = {0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&r, kMainWindowStyle, FALSE, kMainWindowExStyle);
    return {r.right - r.left, r.bottom - r.top};
}
