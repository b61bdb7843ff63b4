// The skin package reader over any bytes held in memory: open, then read every
// entry the archive lists (and a few it may not), each one whole or refused;
// nothing may be left allocated and a read entry has the size it claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "SkinPackage.h"
#include "FuzzCheck.h"

namespace {

long g_blocks = 0;

void* Allocate(size_t size) {
    void* block = std::malloc(size);
    if (block) ++g_blocks;
    return block;
}

void Release(void* block) {
    --g_blocks;
    std::free(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    CSkinPackage package;
    if (!package.Open(bytes, size)) {
        FUZZ_REQUIRE(!package.IsOpen());
        return 0;
    }
    const SkinEntryAllocator allocator = {Allocate, Release};
    std::vector<std::string> names = package.EntryNames();
    for (const char* guess : {"WinConsole.xml", "default\\list.png", "missing"}) names.push_back(guess);
    for (const std::string& name : names) {
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        size_t length = 1;
        if (package.ReadEntry(name.c_str(), allocator, &data, &length)) {
            FUZZ_REQUIRE(data && length > 0 && length <= CSkinPackage::kMaxEntrySize);
            volatile unsigned char last = data[length - 1];  // the whole block is readable
            (void)last;
            Release(data);
        } else {
            FUZZ_REQUIRE(!data && length == 0);
        }
    }
    FUZZ_REQUIRE(g_blocks == 0);
    return 0;
}
