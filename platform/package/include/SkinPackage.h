// Reads entries of a ZIP archive held in memory: the skin package.
//
// Portable on purpose: no Windows header here or in the implementation, so the
// reader also builds natively for fuzzing with sanitizers. Where the bytes come
// from (a module's resource, a file) and where entry buffers are allocated is
// the caller's business: the toolkit reads its skin with it, and so does the
// plug-in's own module package.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where entry buffers come from and go back to. ReadEntry hands the caller a
// block from `allocate`; the caller gives it back with `release`.
struct SkinEntryAllocator {
    void* (*allocate)(size_t size);  // null for failure
    void (*release)(void* block);
};

class CSkinPackage {
public:
    // Larger entries are refused: a damaged or hostile header may claim any
    // size, and the skin's pictures are a few kilobytes each.
    static constexpr size_t kMaxEntrySize = 64u * 1024u * 1024u;

    CSkinPackage();
    ~CSkinPackage();  // closes the archive

    CSkinPackage(const CSkinPackage&) = delete;
    CSkinPackage& operator=(const CSkinPackage&) = delete;

    // Opens the archive in data[0..size). The bytes are not copied: the caller
    // keeps them valid and unchanged until Close. An archive opened before is
    // closed first. `name` only labels the archive for the ZIP reader. False
    // (and closed) when the bytes are not a readable ZIP archive.
    bool Open(const void* data, size_t size, const char* name = "membuffer");
    void Close();
    bool IsOpen() const { return m_zip != nullptr; }

    // Reads the entry `name` whole. The name may use "\" or "/" as separator;
    // case is ignored. True with *data a block from allocator.allocate holding
    // the *size bytes of the entry (the caller owns it). On any failure (no
    // archive, no such entry, an empty or oversized entry, damaged data, a bad
    // checksum) false with *data null and *size 0, and nothing left allocated.
    // Not for two threads at once: the archive keeps the entry being read.
    bool ReadEntry(const char* name, const SkinEntryAllocator& allocator, unsigned char** data, size_t* size);

    // The names of the archive's entries, in its order (empty when none is
    // open or its directory cannot be read to the end).
    std::vector<std::string> EntryNames();

    // The archive's bytes as the ZIP reader sees them.
    struct MemoryFile {
        const unsigned char* data = nullptr;
        unsigned long long size = 0;
        unsigned long long position = 0;
        bool shortRead = false;  // the last read ended before its size
    };

private:
    bool Extract(unsigned char* buffer, size_t size);

    MemoryFile m_file;
    void* m_zip = nullptr;  // the ZIP reader's handle (unzFile)
};
