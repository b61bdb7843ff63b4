// The player library in the module's sub-folder "VelaroPlugin". Host
// user-interface thread only (LoadPlugin, UnloadPlugin, the last console).
#pragma once

// Loads the library and finds its two entry points (ModuleState), unless that
// was done before; when it cannot be used shows the "加载dll失败" box, once per
// process, and answers false from then on.
bool LoadPlayerLibrary();
// Forgets the entry points and frees the library, if it is loaded.
void FreePlayerLibrary();
