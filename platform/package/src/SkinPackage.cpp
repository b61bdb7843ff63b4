#include "SkinPackage.h"

#include <cstring>
#include <string>

#include "unzip.h"

namespace {

using MemoryFile = CSkinPackage::MemoryFile;

// The ZIP reader's file functions over one buffer. The archive is opened once,
// so the "file" is the buffer itself.

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*filename*/, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    static_cast<MemoryFile*>(opaque)->position = 0;
    return opaque;
}

// A short read is reported as an error: the reader asks only for bytes the
// archive should have, and it takes an unexplained end of data for success
// (with a field left unset) unless the error function says otherwise.
uLong ZCALLBACK MemRead(voidpf /*opaque*/, voidpf stream, void* buf, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    unsigned long long left = file->position < file->size ? file->size - file->position : 0;
    uLong count = left < size ? static_cast<uLong>(left) : size;
    if (count) std::memcpy(buf, file->data + file->position, count);
    file->position += count;
    file->shortRead = count < size;
    return count;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf /*opaque*/, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

// Positions outside the buffer are refused rather than clamped, so that a
// header pointing past the end fails where it is read.
long ZCALLBACK MemSeek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    unsigned long long base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = file->size; break;
    default: return -1;
    }
    if (offset > file->size - base) return -1;
    file->position = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf /*opaque*/, voidpf stream) { return static_cast<MemoryFile*>(stream)->shortRead ? 1 : 0; }

// The reader compares names ignoring ASCII case with this setting on every
// platform (1 would be case-sensitive, 0 the platform's habit).
constexpr int kIgnoreCase = 2;

}  // namespace

CSkinPackage::CSkinPackage() = default;

CSkinPackage::~CSkinPackage() { Close(); }

bool CSkinPackage::Open(const void* data, size_t size, const char* name) {
    Close();
    if (!data || size == 0) return false;
    m_file.data = static_cast<const unsigned char*>(data);
    m_file.size = size;
    m_file.position = 0;

    zlib_filefunc64_def functions = {};
    functions.zopen64_file = MemOpen;
    functions.zread_file = MemRead;
    functions.zwrite_file = MemWrite;
    functions.ztell64_file = MemTell;
    functions.zseek64_file = MemSeek;
    functions.zclose_file = MemClose;
    functions.zerror_file = MemError;
    functions.opaque = &m_file;
    m_zip = unzOpen2_64(name ? name : "membuffer", &functions);
    if (!m_zip) m_file = MemoryFile();
    return m_zip != nullptr;
}

void CSkinPackage::Close() {
    if (m_zip) unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    m_file = MemoryFile();
}

bool CSkinPackage::ReadEntry(const char* name, const SkinEntryAllocator& allocator, unsigned char** data,
                             size_t* size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!data || !size || !name || !*name || !m_zip) return false;
    if (!allocator.allocate || !allocator.release) return false;

    std::string entry(name);
    for (char& c : entry) {
        if (c == '\\') c = '/';
    }
    unzFile zip = static_cast<unzFile>(m_zip);
    if (unzLocateFile(zip, entry.c_str(), kIgnoreCase) != UNZ_OK) return false;

    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // Encrypted entries cannot be read here (the reader is built without
    // decryption and would hand out the cipher text).
    if (info.flag & 1) return false;
    if (info.uncompressed_size == 0 || info.uncompressed_size > kMaxEntrySize) return false;
    size_t length = static_cast<size_t>(info.uncompressed_size);

    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    auto* buffer = static_cast<unsigned char*>(allocator.allocate(length));
    // Always closed, so the reader's inflate state is released; once the whole
    // entry was read its answer carries the CRC check.
    bool extracted = buffer && Extract(buffer, length);
    int closed = unzCloseCurrentFile(zip);
    if (!extracted || closed != UNZ_OK) {
        if (buffer) allocator.release(buffer);
        return false;
    }
    *data = buffer;
    *size = length;
    return true;
}

std::vector<std::string> CSkinPackage::EntryNames() {
    std::vector<std::string> names;
    if (!m_zip) return names;
    unzFile zip = static_cast<unzFile>(m_zip);
    try {
        int step = unzGoToFirstFile(zip);
        while (step == UNZ_OK) {
            char name[1024];
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
                return std::vector<std::string>();
            // The reader ends the name with a NUL only when it fits.
            const size_t length = info.size_filename < sizeof(name) ? info.size_filename : sizeof(name);
            names.push_back(std::string(name, length));
            step = unzGoToNextFile(zip);
        }
        if (step != UNZ_END_OF_LIST_OF_FILE) return std::vector<std::string>();
    } catch (...) {
        return std::vector<std::string>();
    }
    return names;
}

// Done when the buffer is full: the reader stops at the entry's recorded size.
// An entry that ends early or does not inflate is a failure.
bool CSkinPackage::Extract(unsigned char* buffer, size_t size) {
    unzFile zip = static_cast<unzFile>(m_zip);
    size_t done = 0;
    while (done < size) {
        size_t want = size - done;
        if (want > 1u << 20) want = 1u << 20;
        int got = unzReadCurrentFile(zip, buffer + done, static_cast<unsigned>(want));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}
