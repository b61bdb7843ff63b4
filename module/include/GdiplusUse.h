// GDI+ for the module's code: started by the first user and shut down when the
// last one lets go. Never from DllMain or from anything it calls (static
// constructors and destructors included): GDI+ may start a thread and wait on
// it, which deadlocks under the loader lock. Users: the module between
// LoadPlugin and UnloadPlugin, and each source while it lives.
#pragma once

// True when GDI+ is up for the caller, who then calls ReleaseGdiplus once.
bool AcquireGdiplus();
void ReleaseGdiplus();
