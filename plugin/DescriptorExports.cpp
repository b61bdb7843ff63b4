// What the plug-in tells the host about itself.
#include "PluginExports.h"
#include "PluginNames.h"
#include "ModuleState.h"

namespace {
const wchar_t kShortDescription[] = L"连线";
const int kPluginType = 2;
const int kMaxPluginCount = 1;
const int kConsoleWidth = 300;
const int kConsoleHeight = 622;
}  // namespace

CTSTR GetPluginName() { return kSourceClassName; }
CTSTR GetPluginDescription() { return kSourceDisplayName; }
CTSTR GetPluginShortDescription() { return kShortDescription; }
int GetPluginType() { return kPluginType; }
int GetMaxPluginCount() { return kMaxPluginCount; }
bool ShowConsoleWndWhenInitAdded() { return true; }

bool GetPluginConsoleWndSize(PluginWndSize* size) {
    // A host that passes no record gets the failure answer instead of a crash.
    if (!size) return false;
    size->width = kConsoleWidth;
    size->height = kConsoleHeight;
    return true;
}

void SetPluginWndCallback(PluginWndCallback* callback) { Module().wndCallback = callback; }

// The host announces the start and end of its stream; the plug-in follows the
// push state through its own queries instead. One function serves both names.
void OnStartStream() {}
