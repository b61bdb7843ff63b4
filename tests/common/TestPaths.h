// Where the test programs find the built modules, and scratch folders for
// copies of them.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// The folder of the running test program (the build's bin folder), with a
// trailing backslash.
inline std::wstring BinFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Writes the bytes to a new file in the temp folder and answers its path; the
// caller deletes it.
inline std::wstring WriteTempFile(const std::string& bytes) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vlt", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// A fresh folder under the temp folder, removed with everything in it when the
// object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* tag) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"velaro-" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount()) + L"\\";
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~ScratchFolder() { RemoveTree(m_path); }
    const std::wstring& Path() const { return m_path; }

    bool CopyIn(const std::wstring& source, const std::wstring& relative) const {
        std::wstring target = m_path + relative;
        size_t slash = relative.find_last_of(L'\\');
        if (slash != std::wstring::npos) CreateDirectoryW((m_path + relative.substr(0, slash)).c_str(), nullptr);
        return CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
    }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + name + L"\\");
                else DeleteFileW((folder + name).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring m_path;
};

}  // namespace testing_support
