#include "Utf8Files.h"

#include "win32/Utf.h"

#include <windows.h>

// Under Wine a script naturally passes Unix paths ("/tmp/x"), which Windows
// would read as relative to the current drive; Wine's loader can translate
// them. On Windows the export does not exist and the path is used as given.
static std::wstring NativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        using ToDos = LPWSTR(CDECL*)(LPCSTR);
        auto toDos = reinterpret_cast<ToDos>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        if (toDos) {
            if (LPWSTR dos = toDos(path.c_str())) {
                std::wstring out(dos);
                HeapFree(GetProcessHeap(), 0, dos);
                return out;
            }
        }
    }
    return win32::Utf8ToWide(path);
}

FILE* OpenUtf8File(const std::string& path, const wchar_t* mode) {
    std::wstring wide = NativePath(path);
    if (wide.empty()) return nullptr;
    return _wfopen(wide.c_str(), mode);
}

bool ReadUtf8File(const std::string& path, std::string& content) {
    FILE* f = OpenUtf8File(path, L"rb");
    if (!f) return false;
    std::string data;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) data.append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    if (ok) content.swap(data);
    return ok;
}

bool WriteUtf8File(const std::string& path, const std::string& content) {
    FILE* f = OpenUtf8File(path, L"wb");
    if (!f) return false;
    bool ok = fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = (fclose(f) == 0) && ok;
    return ok;
}
