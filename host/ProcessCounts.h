// What the host process holds right now, for runs that look for leaks: live
// blocks of the host allocator, GDI and USER objects, threads and private
// bytes. Each is -1 when the system cannot say.
#pragma once

#include <string>

struct ProcessCounts {
    long long allocatorBlocks = -1;
    long long gdiObjects = -1;
    long long userObjects = -1;
    long long threads = -1;
    long long privateBytes = -1;
};

ProcessCounts ReadProcessCounts();

// key=value lines, "process.blocks=..." and so on, for the host's state file.
std::wstring ProcessCountsText(const ProcessCounts& counts);
