// Counts the heap bytes a piece of code holds at its peak: the program's global
// operator new and delete are replaced (HeapMeter.cpp) and keep a running
// total. For benchmarks only; built without sanitizers.
#pragma once

#include <cstddef>

struct HeapMeter {
    // Starts a measurement: the peak is reset to what is held now.
    static void Start();
    // Bytes held at the peak since Start, above what was held at Start.
    static size_t PeakAboveStart();
};
