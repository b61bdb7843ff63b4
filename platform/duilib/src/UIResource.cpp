// Where the toolkit finds its module, its resource folder, its skin package and
// the pictures of the skin.
#include "UIManager.h"
#include "UIUtil.h"

#include "SkinPackage.h"
#include "win32/Utf.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <vector>

namespace DuiLib {
namespace {

HINSTANCE g_instance = nullptr;

std::wstring& ResourcePath() {
    static std::wstring path;
    return path;
}

// The package keeps a pointer into its bytes, so both live together.
struct Package {
    std::vector<unsigned char> bytes;
    CSkinPackage reader;
};
std::unique_ptr<Package>& CurrentPackage() {
    static std::unique_ptr<Package> package;
    return package;
}

std::map<std::wstring, TImageInfo>& ImageCache() {
    static std::map<std::wstring, TImageInfo> cache;
    return cache;
}

void ClearImageCache() {
    for (auto& entry : ImageCache()) {
        if (entry.second.hBitmap) DeleteObject(entry.second.hBitmap);
    }
    ImageCache().clear();
}

void* AllocateEntry(size_t size) { return std::malloc(size); }
void ReleaseEntry(void* block) { std::free(block); }

bool ReadDiskFile(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64ll << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
    }
    CloseHandle(file);
    if (!ok) bytes.clear();
    return ok;
}

// Decodes with GDI+ into a premultiplied 32-bit top-down DIB section.
bool DecodePicture(const std::string& bytes, TImageInfo& info) {
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!stream) return false;
    bool ok = false;
    {
        Gdiplus::Bitmap picture(stream, FALSE);
        if (picture.GetLastStatus() == Gdiplus::Ok && picture.GetWidth() > 0 && picture.GetHeight() > 0) {
            int cx = static_cast<int>(picture.GetWidth());
            int cy = static_cast<int>(picture.GetHeight());
            Gdiplus::Rect all(0, 0, cx, cy);
            Gdiplus::BitmapData data = {};
            if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
                BYTE* bits = nullptr;
                HBITMAP bitmap = CRenderEngine::CreateARGB32Bitmap(nullptr, cx, cy, &bits);
                if (bitmap) {
                    bool alpha = false;
                    for (int y = 0; y < cy; ++y) {
                        const BYTE* src = static_cast<const BYTE*>(data.Scan0) + y * data.Stride;
                        BYTE* dst = bits + y * cx * 4;
                        memcpy(dst, src, static_cast<size_t>(cx) * 4);
                        for (int x = 0; x < cx && !alpha; ++x) alpha = dst[x * 4 + 3] != 255;
                    }
                    GdiFlush();
                    info.hBitmap = bitmap;
                    info.nX = cx;
                    info.nY = cy;
                    info.bAlpha = alpha;
                    ok = true;
                }
                picture.UnlockBits(&data);
            }
        }
    }
    stream->Release();
    return ok;
}

std::wstring CacheKey(LPCTSTR file) {
    std::wstring key(file);
    for (wchar_t& c : key) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
    return key;
}

}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }

CDuiString CPaintManagerUI::GetInstancePath() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(g_instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CDuiString();
    if (wchar_t* slash = wcsrchr(path, L'\\')) slash[1] = L'\0';
    return CDuiString(path);
}

void CPaintManagerUI::SetResourcePath(LPCWSTR path) {
    ResourcePath() = path ? path : L"";
    if (!ResourcePath().empty() && ResourcePath().back() != L'\\' && ResourcePath().back() != L'/')
        ResourcePath() += L'\\';
}
LPCWSTR CPaintManagerUI::GetResourcePath() { return ResourcePath().c_str(); }

bool CPaintManagerUI::SetResourceZip(const void* data, size_t size) {
    ClearResourceZip();
    if (!data || size == 0) return false;
    auto package = std::make_unique<Package>();
    package->bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    if (!package->reader.Open(package->bytes.data(), package->bytes.size(), "skin")) return false;
    CurrentPackage() = std::move(package);
    return true;
}

bool CPaintManagerUI::LoadResourceZip(LPCTSTR type, LPCTSTR id) {
    HMODULE module = g_instance ? g_instance : GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, id, type);
    if (!resource) return false;
    DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return false;
    return SetResourceZip(bytes, size);
}

bool CPaintManagerUI::HasResourceZip() { return CurrentPackage() != nullptr; }

void CPaintManagerUI::ClearResourceZip() {
    CurrentPackage().reset();
    ClearImageCache();
}

bool CPaintManagerUI::LoadResourceFile(LPCTSTR file, std::string& bytes) {
    bytes.clear();
    if (!file || !*file) return false;
    if (Package* package = CurrentPackage().get()) {
        unsigned char* data = nullptr;
        size_t size = 0;
        std::string name = win32::WideToUtf8(file, std::wcslen(file));
        if (!package->reader.ReadEntry(name.c_str(), SkinEntryAllocator{AllocateEntry, ReleaseEntry}, &data, &size))
            return false;
        bytes.assign(reinterpret_cast<const char*>(data), size);
        ReleaseEntry(data);
        return true;
    }
    return ReadDiskFile(ResourcePath() + file, bytes);
}

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR file) {
    if (!file || !*file) return nullptr;
    std::wstring key = CacheKey(file);
    auto found = ImageCache().find(key);
    if (found != ImageCache().end()) return found->second.hBitmap ? &found->second : nullptr;
    // A picture that cannot be read is remembered as such, so that each paint
    // does not read and decode it again.
    TImageInfo& info = ImageCache()[key];
    std::string bytes;
    if (LoadResourceFile(file, bytes)) DecodePicture(bytes, info);
    return info.hBitmap ? &info : nullptr;
}

}  // namespace DuiLib
