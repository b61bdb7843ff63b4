#include "ConsoleCreation.h"

#include "ConsoleWindow.h"
#include "LinkMessages.h"
#include "SourceRegistry.h"
#include "VelaroSource.h"

HWND CreateConsoleWindow(XElement* element, HWND parent, int left, int top, int right, int bottom) {
    if (!element) return nullptr;
    CVelaroSource* source = nullptr;
    SourceRegistry::Instance().ForEachSource([&](CVelaroSource* candidate) {
        if (source) return;
        XElement* data = element->GetElement(L"data");
        // An item without settings belongs to no source, even one made without any.
        if (data && candidate->SettingsElement() == data) source = candidate;
    });
    if (!source) return nullptr;

    CConsoleWindow* window = new CConsoleWindow;
    bool deleted = false;
    window->WatchDeletion(&deleted);
    const int width = right > left ? right - left : 0;
    const int height = bottom > top ? bottom - top : 0;
    HWND hwnd = window->Create(parent, L"", WS_POPUP, 0, left, top, width, height);
    if (!hwnd) {
        // A window that got as far as WM_NCCREATE was deleted with its handle.
        if (!deleted) delete window;
        return nullptr;
    }
    window->WatchDeletion(nullptr);
    window->ShowWindow(true, true);
    // The console this one replaces may be playing the guest into the source;
    // unpaired, it would keep that player (and the source as its callback) past
    // the source's end. It ends playback now, while it can still reach the source.
    const HWND previous = source->ConsoleWindow();
    if (previous && previous != hwnd && IsWindow(previous)) SendMessageW(previous, WM_LINK_GUEST_STREAM, 0, 0);
    SourceRegistry::Instance().AttachWindow(window, [source](CVelaroSource* entry) { return entry == source; });
    source->SetConsoleWindow(hwnd);
    return hwnd;
}

void ReleaseConsoleResources() { DuiLib::CPaintManagerUI::ClearResourceZip(); }
