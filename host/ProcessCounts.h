// What the host process holds right now, for runs that look for leaks: live
// blocks of the host allocator, live blocks and bytes of the C runtime's heap,
// GDI and USER objects, threads, kernel handles and private bytes. Each is -1 when the system
// cannot say.
#pragma once

#include <string>

struct ProcessCounts {
    long long allocatorBlocks = -1;
    // What new and malloc hold in msvcrt's heap: the plug-in, its toolkit,
    // the player library and the host all allocate there, beside the host
    // allocator. Private bytes alone cannot tell a leak from a heap that keeps
    // the space it once needed.
    long long crtHeapBlocks = -1;
    long long crtHeapBytes = -1;
    long long gdiObjects = -1;
    long long userObjects = -1;
    long long threads = -1;
    // Kernel handles open in the process: threads, events, files, keys.
    long long handles = -1;
    long long privateBytes = -1;
};

ProcessCounts ReadProcessCounts();

// key=value lines, "process.blocks=..." and so on, for the host's state file.
std::wstring ProcessCountsText(const ProcessCounts& counts);
