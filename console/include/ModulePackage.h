// The module package: the skin archive that the module carries as resource
// "ZIPRES" 101, copied into a buffer of the module's own and opened once for
// the module's lifetime. It serves the picture exports and the source's
// placeholder picture. One per process, no lock: use it from one thread at a
// time (the host's user-interface thread and module attach and detach).
#pragma once

#include <windows.h>
#include <objidl.h>

// Opens the package of `module` (the process's main module when null),
// replacing any package opened before. A missing or empty resource, or bytes
// that are not a ZIP archive, leave the package closed. True when it is open.
bool OpenModulePackage(HMODULE module);

// Closes the package and frees its buffer. Also done when the module unloads.
void CloseModulePackage();

bool IsModulePackageOpen();

// Reads an entry, e.g. L"default\\add_normal.png" ("\" or "/", any case).
// Sets *data to null and *size to 0 first. True with *data a new block of
// *size bytes from the host library's Allocate; the caller frees it with Free.
// False for a null name, a closed package, a missing, empty or damaged entry.
bool ReadPackageEntry(const wchar_t* name, BYTE** data, int* size);

// A stream over the placeholder picture "default\\bk_default.png", for GDI+ to
// decode. Sets *stream to null first. True with a stream the caller releases;
// releasing it frees its memory.
bool OpenPackageEntryStream(IStream** stream);
