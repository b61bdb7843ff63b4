// Runtime blocks for the inline Allocate/Free when the host set no allocator,
// and the fatal report of a failed allocation.
#include "OBSApi.h"

#include <assert.h>
#include <malloc.h>
#include <stdlib.h>

Alloc::~Alloc() = default;

void* OSAllocateRuntime(size_t size) {
    return _aligned_malloc(size ? size : 1, 16);
}

void OSFreeRuntime(void* block) {
    if (block) _aligned_free(block);
}

void OSAllocationFailed(CTSTR expression, CTSTR file, unsigned line) {
    if (!expression) expression = L"";
    if (!file) file = L"";
    // The log line survives even when the report below cannot be shown.
    Log(L"assertion failed: %s, file %s, line %u", expression, file, line);
    _wassert(expression, file, line);
    // _wassert returns when the user chose to ignore; running on without the
    // block would only crash later.
    abort();
}
