// The allocator interface's destructor; the runtime blocks and the failure
// report are inline in the header.
#include "OBSApi.h"

Alloc::~Alloc() = default;
