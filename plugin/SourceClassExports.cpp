// The exports that act on the source class and on all sources at once.
#include "PluginExports.h"

#include "ConsoleCreation.h"
#include "GdiplusUse.h"
#include "ModuleState.h"
#include "PlayerLibrary.h"
#include "SourceClass.h"

namespace {

// What LoadPlugin set up for the consoles and the sources.
void ReleasePluginResources() {
    ReleaseConsoleResources();
    if (Module().holdsGdiplus) {
        Module().holdsGdiplus = false;
        ReleaseGdiplus();
    }
    FreePlayerLibrary();
}

}  // namespace

// The module uses GDI+ from here to UnloadPlugin (the toolkit decodes the
// console's pictures with it), and the player library: both started here,
// never in DllMain.
bool LoadPlugin() {
    CancelReleaseWhenUnused();
    if (!Module().holdsGdiplus) Module().holdsGdiplus = AcquireGdiplus();
    if (!LoadPlayerLibrary()) return false;
    return RegisterSourceClass();
}

void UnloadPlugin() {
    EndSourceClassRegistration();
    // A console the host still keeps open goes on with its pictures and its
    // player; they go with the last console.
    ReleaseWhenUnused(&ReleasePluginResources);
}

void OnCaptureTypeChange(int type, bool flag) { ApplyCaptureTypeChange(type, flag); }
