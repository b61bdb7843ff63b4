// The exports that act on the source class and on all sources at once.
#include "PluginExports.h"

#include "ConsoleCreation.h"
#include "GdiplusUse.h"
#include "ModuleState.h"
#include "SourceClass.h"

// The module uses GDI+ from here to UnloadPlugin (the toolkit decodes the
// console's pictures with it): started here, never in DllMain.
bool LoadPlugin() {
    if (!Module().holdsGdiplus) Module().holdsGdiplus = AcquireGdiplus();
    return RegisterSourceClass();
}

void UnloadPlugin() {
    EndSourceClassRegistration();
    // The host has closed the consoles by now; their pictures go with the module.
    ReleaseConsoleResources();
    if (Module().holdsGdiplus) {
        Module().holdsGdiplus = false;
        ReleaseGdiplus();
    }
}

void OnCaptureTypeChange(int type, bool flag) { ApplyCaptureTypeChange(type, flag); }
