// Reads the names in the export and import tables of a PE file on disk, of the
// architecture the test program is built for.
#pragma once

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

class PeImage {
public:
    explicit PeImage(const std::wstring& path) {
        std::ifstream file(path.c_str(), std::ios::binary);
        m_image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
        const auto* nt = At<IMAGE_NT_HEADERS>(dos->e_lfanew);
        if (!nt || nt->Signature != IMAGE_NT_SIGNATURE) return;
        m_nt = nt;
    }

    const IMAGE_DATA_DIRECTORY* Directory(int entry) const {
        if (!m_nt || !m_nt->OptionalHeader.DataDirectory[entry].VirtualAddress) return nullptr;
        return &m_nt->OptionalHeader.DataDirectory[entry];
    }
    template <typename T>
    const T* At(size_t offset) const {
        return offset + sizeof(T) <= m_image.size() ? reinterpret_cast<const T*>(m_image.data() + offset) : nullptr;
    }
    template <typename T>
    const T* AtRva(DWORD rva) const {
        return At<T>(ToOffset(rva));
    }
    std::string StringAt(DWORD rva) const {
        size_t offset = ToOffset(rva);
        if (offset >= m_image.size()) return std::string();
        return std::string(m_image.data() + offset, strnlen(m_image.data() + offset, m_image.size() - offset));
    }

private:
    size_t ToOffset(DWORD rva) const {
        if (!m_nt) return m_image.size();
        const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
            reinterpret_cast<const char*>(&m_nt->OptionalHeader) + m_nt->FileHeader.SizeOfOptionalHeader);
        for (WORD i = 0; i < m_nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return m_image.size();
    }

    std::vector<char> m_image;
    const IMAGE_NT_HEADERS* m_nt = nullptr;
};

inline std::set<std::string> ReadExportNames(const std::wstring& path) {
    std::set<std::string> names;
    PeImage pe(path);
    const IMAGE_DATA_DIRECTORY* dir = pe.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    const auto* exports = dir ? pe.AtRva<IMAGE_EXPORT_DIRECTORY>(dir->VirtualAddress) : nullptr;
    if (!exports) return names;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const DWORD* rva = pe.AtRva<DWORD>(exports->AddressOfNames + i * 4);
        if (!rva) break;
        names.insert(pe.StringAt(*rva));
    }
    return names;
}

// The names imported from each module, by the module's name in lower case;
// imports by ordinal read as "#<ordinal>".
inline std::map<std::string, std::vector<std::string>> ReadImportNames(const std::wstring& path) {
    std::map<std::string, std::vector<std::string>> imports;
    PeImage pe(path);
    const IMAGE_DATA_DIRECTORY* dir = pe.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!dir) return imports;
    for (DWORD at = dir->VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* desc = pe.AtRva<IMAGE_IMPORT_DESCRIPTOR>(at);
        if (!desc || !desc->Name) break;
        std::string module = pe.StringAt(desc->Name);
        for (char& c : module) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        std::vector<std::string>& names = imports[module];
        DWORD thunks = desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk;
        for (DWORD t = thunks;; t += sizeof(IMAGE_THUNK_DATA)) {
            const auto* thunk = pe.AtRva<IMAGE_THUNK_DATA>(t);
            if (!thunk || !thunk->u1.AddressOfData) break;
            if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal))
                names.push_back("#" + std::to_string(IMAGE_ORDINAL(thunk->u1.Ordinal)));
            else names.push_back(pe.StringAt(static_cast<DWORD>(thunk->u1.AddressOfData) + 2));  // after the hint
        }
    }
    return imports;
}

}  // namespace testing_support
