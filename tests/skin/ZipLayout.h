// Finds the headers of a ZIP archive's entries in its bytes, so that tests can
// damage exactly the field they mean to.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ziplayout {

using Bytes = std::vector<unsigned char>;

// Offsets of the fields inside a central directory header and a local header.
namespace central {
constexpr size_t kMethod = 10, kCrc = 16, kCompressed = 20, kUncompressed = 24, kNameLength = 28, kLocalOffset = 42,
                 kName = 46;
}
namespace local {
constexpr size_t kMethod = 8, kCrc = 14, kCompressed = 18, kUncompressed = 22, kNameLength = 26, kExtraLength = 28,
                 kName = 30;
}

struct Entry {
    std::string name;
    size_t centralHeader = 0;  // offset of its central directory header
    size_t localHeader = 0;    // offset of its local header
    size_t dataOffset = 0;     // first byte of its (compressed) data
    unsigned method = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

inline uint32_t Read16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline uint32_t Read32(const Bytes& b, size_t at) {
    return Read16(b, at) | (static_cast<uint32_t>(Read16(b, at + 2)) << 16);
}
inline void Write32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

struct Layout {
    std::vector<Entry> entries;
    size_t centralDirectory = 0;
    size_t endRecord = 0;

    const Entry* Find(const std::string& name) const {
        for (const Entry& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
};

// Only for the well-formed archives the build writes (no comment, no ZIP64).
inline bool Parse(const Bytes& zip, Layout* out) {
    if (zip.size() < 22) return false;
    size_t end = zip.size() - 22;
    if (Read32(zip, end) != 0x06054b50) return false;
    Layout layout;
    layout.endRecord = end;
    unsigned count = Read16(zip, end + 10);
    size_t at = layout.centralDirectory = Read32(zip, end + 16);
    for (unsigned i = 0; i < count; ++i) {
        if (at + central::kName > zip.size() || Read32(zip, at) != 0x02014b50) return false;
        Entry e;
        e.centralHeader = at;
        e.method = Read16(zip, at + central::kMethod);
        e.compressedSize = Read32(zip, at + central::kCompressed);
        e.uncompressedSize = Read32(zip, at + central::kUncompressed);
        size_t nameLength = Read16(zip, at + central::kNameLength);
        e.name.assign(reinterpret_cast<const char*>(&zip[at + central::kName]), nameLength);
        e.localHeader = Read32(zip, at + central::kLocalOffset);
        e.dataOffset = e.localHeader + local::kName + Read16(zip, e.localHeader + local::kNameLength) +
                       Read16(zip, e.localHeader + local::kExtraLength);
        at += central::kName + nameLength + Read16(zip, at + 30) + Read16(zip, at + 32);
        layout.entries.push_back(e);
    }
    *out = layout;
    return true;
}

// Writes one 32-bit field of an entry in both of its headers, as a consistent
// (but lying) archive would.
inline void SetBoth(Bytes& zip, const Entry& e, size_t centralField, size_t localField, uint32_t v) {
    Write32(zip, e.centralHeader + centralField, v);
    Write32(zip, e.localHeader + localField, v);
}

}  // namespace ziplayout
