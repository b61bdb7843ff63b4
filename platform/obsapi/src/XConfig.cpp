// A settings tree bound to its file. Saving writes a new file beside the old one
// and swaps it in, so a crash while saving never leaves half a file.
#include "OBSApi.h"

#include "XConfigFormat.h"
#include "XElementData.h"

#include <string>
#include <vector>

namespace {

const DWORD kMaxFileSize = 64u * 1024 * 1024;

enum class ReadResult { Read, Missing, Failed };

ReadResult ReadWholeFile(const std::wstring& path, std::vector<char>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    LARGE_INTEGER size;
    ReadResult result = ReadResult::Failed;
    if (GetFileSizeEx(file, &size) && size.QuadPart <= kMaxFileSize) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (bytes.empty() ||
            (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size()))
            result = ReadResult::Read;
    }
    CloseHandle(file);
    return result;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    std::wstring temporary = path + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (ok) ok = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace

struct XConfig::Data {
    XElement* root = nullptr;
    std::wstring path;
    // The file was only partly readable: it is kept aside before the first save
    // overwrites it, so what could not be read is not lost.
    bool keepBrokenFile = false;
};

XConfig::XConfig() : d(new Data) { d->root = XElementAccess::NewRoot(); }

XConfig::~XConfig() {
    XElementAccess::Delete(d->root);
    delete d;
}

bool XConfig::Open(CTSTR path) {
    Close();
    if (!path || !*path) return false;
    d->path = path;
    std::vector<char> bytes;
    switch (ReadWholeFile(d->path, bytes)) {
    case ReadResult::Missing: return true;
    case ReadResult::Failed: d->keepBrokenFile = true; return false;
    case ReadResult::Read: break;
    }
    if (ReadSettingsText(bytes.data(), bytes.size(), d->root)) return true;
    d->keepBrokenFile = true;
    return false;
}

bool XConfig::Save() {
    if (d->path.empty()) return false;
    if (d->keepBrokenFile) {
        std::wstring aside = d->path + L".broken";
        MoveFileExW(d->path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
        d->keepBrokenFile = false;
    }
    return WriteWholeFile(d->path, WriteSettingsText(d->root));
}

bool XConfig::SaveAs(CTSTR path) {
    if (!path || !*path) return false;
    if (!WriteWholeFile(path, WriteSettingsText(d->root))) return false;
    d->path = path;
    d->keepBrokenFile = false;
    return true;
}

void XConfig::Close() {
    XElementAccess::Delete(d->root);
    d->root = XElementAccess::NewRoot();
    d->path.clear();
    d->keepBrokenFile = false;
}

XElement* XConfig::GetRootElement() { return d->root; }
