/*
 * Keeps one running total of usable heap bytes and its high mark in plain globals, so measurements
 * cannot nest and the measured code must allocate on one thread.
 */
#include "HeapMeter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

size_t g_held = 0;
size_t g_peak = 0;
size_t g_atStart = 0;

void* Take(size_t size) {
    // malloc(0) may return null, which would look like exhaustion here.
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    // The usable size can exceed the request, but Give can obtain the same figure from the pointer
    // alone.
    g_held += malloc_usable_size(block);
    if (g_held > g_peak) g_peak = g_held;
    return block;
}

void Give(void* block) {
    if (!block) return;
    g_held -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Take(size); }
void* operator new[](size_t size) { return Take(size); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, size_t) noexcept { Give(block); }
void operator delete[](void* block, size_t) noexcept { Give(block); }

void HeapMeter::Start() {
    g_atStart = g_held;
    g_peak = g_held;
}

size_t HeapMeter::PeakAboveStart() { return g_peak - g_atStart; }
