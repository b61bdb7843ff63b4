// When the inflate state cannot be allocated as an entry is opened, reading
// that entry fails and leaves nothing allocated; the next read works again.
// The allocations of the whole process are counted here, so this program
// replaces malloc and friends and runs without sanitizers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "SkinPackage.h"
#include "zip.h"

extern "C" {
// glibc's own entry points: the replacements below forward to them, because calling malloc by name
// from inside malloc would recurse.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

long g_live = 0;       // blocks handed out and not freed
bool g_armed = false;  // fail the allocation after the next read buffer
bool g_failNext = false;
const size_t kReadBufferSize = 16384;  // minizip's UNZ_BUFSIZE

}  // namespace

extern "C" void* malloc(size_t size) {
    if (g_failNext) {
        g_failNext = false;
        return nullptr;
    }
    // The 16384-byte request itself succeeds; it only moves the state on, so that the very next
    // malloc returns null, once. After that both flags are clear, which main takes as proof that
    // the failure was reached.
    if (g_armed && size == kReadBufferSize) {
        g_armed = false;
        g_failNext = true;
    }
    void* block = __libc_malloc(size);
    if (block) ++g_live;
    return block;
}

// Counts like malloc but neither triggers nor uses up the planned failure.
extern "C" void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    if (block) ++g_live;
    return block;
}

// Resizing keeps one block one block, so the count stays put even if the data moves. A null block
// or a zero size goes through malloc or free above and below, which adjust the count.
extern "C" void* realloc(void* block, size_t size) {
    if (!block) return malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    return __libc_realloc(block, size);
}

extern "C" void free(void* block) {
    if (block) --g_live;
    __libc_free(block);
}

namespace {

// A ZIP archive with one deflated entry, made by minizip's writer.
std::vector<unsigned char> MakeArchive(const std::string& name, const std::string& content) {
    char path[] = "/tmp/velaro-unzip-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    // Only the unique name is needed; minizip opens the path again itself.
    close(fd);
    zipFile zip = zipOpen64(path, APPEND_STATUS_CREATE);
    zip_fileinfo info = {};
    bool ok = zip && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    // Closing comes before the test of ok, so the writer is released even when an earlier step
    // failed.
    if (zip) ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    std::vector<unsigned char> bytes;
    if (FILE* file = ok ? std::fopen(path, "rb") : nullptr) {
        unsigned char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    // Reached on failure too; the caller then gets an empty vector.
    std::remove(path);
    return bytes;
}

// Goes through the counted malloc, so an entry buffer that is never released shows up in g_live.
void* Allocate(size_t size) { return std::malloc(size); }
void Release(void* block) { std::free(block); }

}  // namespace

int main() {
    const std::string content(5000, 'x');
    const std::vector<unsigned char> archive = MakeArchive("default/list.png", content);
    if (archive.empty()) {
        std::printf("unzip_init_failure: could not make the archive\n");
        return 1;
    }
    CSkinPackage package;
    if (!package.Open(archive.data(), archive.size())) {
        std::printf("unzip_init_failure: the archive does not open\n");
        return 1;
    }
    const SkinEntryAllocator allocator = {Allocate, Release};
    unsigned char* data = nullptr;
    size_t size = 0;

    // Taken once the package is open, so the blocks it holds do not count as left behind.
    const long before = g_live;
    g_armed = true;
    const bool readWhileFailing = package.ReadEntry("default/list.png", allocator, &data, &size);
    // Still armed means no read buffer was requested; a pending g_failNext means no malloc
    // followed it.
    const bool failureHappened = !g_armed && !g_failNext;
    g_armed = g_failNext = false;
    // Measured before the second read allocates. Had the first read succeeded, its unreleased data
    // would count here.
    const long leaked = g_live - before;

    const bool readAfter = package.ReadEntry("default/list.png", allocator, &data, &size);
    // The size is compared first, so memcmp stays within both buffers.
    const bool sameContent = readAfter && size == content.size() && std::memcmp(data, content.data(), size) == 0;
    if (readAfter) Release(data);

    std::printf(
        "unzip_init_failure: inflate state refused: %s; read %s; blocks left behind: %ld; "
        "next read %s\n",
        failureHappened ? "yes" : "no (the failure was not reached)", readWhileFailing ? "succeeded" : "failed", leaked,
        sameContent ? "whole" : "FAILED");
    return (failureHappened && !readWhileFailing && leaked == 0 && sameContent) ? 0 : 1;
}
