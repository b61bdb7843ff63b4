// Transparent 32-bit drawing surfaces for the drawing primitives: a memory DC
// with a zero-filled top-down DIB section of an exact size selected. Surfaces
// are handed back for reuse when done, because making a DC and a DIB section
// for every text and colour of a paint costs more than drawing them (a list of
// ten rows draws some two hundred of them per paint).
#pragma once

#include <windows.h>

namespace DuiLib {

struct ScratchEntry;

class CScratchSurface {
public:
    CScratchSurface(HDC like, int cx, int cy);
    ~CScratchSurface();  // back to the pool, or freed when the pool is full
    CScratchSurface(const CScratchSurface&) = delete;
    CScratchSurface& operator=(const CScratchSurface&) = delete;

    bool Ok() const { return m_entry != nullptr; }
    HDC Dc() const;
    BYTE* Bits() const;

private:
    ScratchEntry* m_entry = nullptr;
};

// Frees every surface not in use. Called when a window's painting ends for
// good, so that nothing outlives the windows that drew with it.
void TrimScratchSurfaces();

}  // namespace DuiLib
