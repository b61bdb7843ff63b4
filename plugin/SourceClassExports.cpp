// The exports that act on the source class and on all sources at once.
#include "PluginExports.h"
#include "SourceClass.h"

bool LoadPlugin() { return RegisterSourceClass(); }
void UnloadPlugin() { EndSourceClassRegistration(); }
void OnCaptureTypeChange(int type, bool flag) { ApplyCaptureTypeChange(type, flag); }
