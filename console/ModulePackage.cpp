#include "ModulePackage.h"

#include "OBSApi.h"
#include "SkinPackage.h"

#include <cstring>
#include <string>

namespace {

const wchar_t kResourceType[] = L"ZIPRES";
const int kResourceId = 101;
const char kPackageName[] = "membuffer";
const wchar_t kPlaceholderEntry[] = L"default\\bk_default.png";

void* AllocateEntry(size_t size) { return Allocate(size); }
void FreeEntry(void* block) { Free(block); }

// The module's copy of the resource and the archive opened over it. A static
// object, so that unloading the module closes the archive and frees the copy.
class CModulePackage {
public:
    ~CModulePackage() { Close(); }

    bool Open(HMODULE module) {
        Close();
        if (!module) module = GetModuleHandleW(nullptr);
        HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kResourceId), kResourceType);
        if (!resource) return false;
        DWORD size = SizeofResource(module, resource);
        HGLOBAL loaded = size ? LoadResource(module, resource) : nullptr;
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (!bytes) return false;

        // The buffer goes back to the allocator it came from, even if the host
        // sets another one before the module unloads.
        m_allocator = MainAllocator;
        m_buffer = static_cast<BYTE*>(Allocate(size));
        std::memcpy(m_buffer, bytes, size);
        m_size = size;
        m_name = kPackageName;
        if (!m_zip.Open(m_buffer, m_size, m_name.c_str())) {
            Close();
            return false;
        }
        return true;
    }

    void Close() {
        m_zip.Close();
        m_name.clear();
        if (m_buffer) {
            if (m_allocator) m_allocator->Free(m_buffer);
            else OSFreeRuntime(m_buffer);
        }
        m_buffer = nullptr;
        m_size = 0;
        m_allocator = nullptr;
    }

    CSkinPackage& Zip() { return m_zip; }

private:
    BYTE* m_buffer = nullptr;
    size_t m_size = 0;
    Alloc* m_allocator = nullptr;
    std::string m_name;
    CSkinPackage m_zip;
};

CModulePackage g_package;

}  // namespace

bool OpenModulePackage(HMODULE module) { return g_package.Open(module); }

void CloseModulePackage() { g_package.Close(); }

bool IsModulePackageOpen() { return g_package.Zip().IsOpen(); }

bool ReadPackageEntry(const wchar_t* name, BYTE** data, int* size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!data || !size || !name || !*name || !g_package.Zip().IsOpen()) return false;

    // Entry names in the archive are narrow; the wide name is taken in the
    // system's ANSI code page, as the archive's tools wrote them.
    int length = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return false;
    std::string narrow(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, &narrow[0], length, nullptr, nullptr) != length) return false;
    narrow.resize(static_cast<size_t>(length - 1));

    unsigned char* bytes = nullptr;
    size_t count = 0;
    const SkinEntryAllocator allocator = {AllocateEntry, FreeEntry};
    if (!g_package.Zip().ReadEntry(narrow.c_str(), allocator, &bytes, &count)) return false;
    // The reader's size limit keeps every entry well inside an int.
    *data = bytes;
    *size = static_cast<int>(count);
    return true;
}

bool OpenPackageEntryStream(IStream** stream) {
    if (!stream) return false;
    *stream = nullptr;
    BYTE* bytes = nullptr;
    int size = 0;
    if (!ReadPackageEntry(kPlaceholderEntry, &bytes, &size)) return false;

    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target) {
        if (block) GlobalFree(block);
        Free(bytes);
        return false;
    }
    std::memcpy(target, bytes, static_cast<size_t>(size));
    GlobalUnlock(block);
    Free(bytes);

    if (FAILED(CreateStreamOnHGlobal(block, TRUE, stream)) || !*stream) {
        *stream = nullptr;
        GlobalFree(block);
        return false;
    }
    return true;
}
