// Reads the names in the export table of a PE file on disk.
#pragma once

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

inline std::set<std::string> ReadExportNames(const std::wstring& path) {
    std::set<std::string> names;
    std::ifstream file(path.c_str(), std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto at = [&](size_t offset, size_t bytes) -> const char* {
        return offset + bytes <= image.size() ? image.data() + offset : nullptr;
    };
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return names;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS)));
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE) return names;
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        reinterpret_cast<const char*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
    auto toOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return image.size();
    };
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
        at(toOffset(dir.VirtualAddress), sizeof(IMAGE_EXPORT_DIRECTORY)));
    if (!dir.VirtualAddress || !exports) return names;
    size_t nameTable = toOffset(exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const DWORD* rva = reinterpret_cast<const DWORD*>(at(nameTable + i * 4, 4));
        if (!rva) break;
        size_t offset = toOffset(*rva);
        if (offset >= image.size()) continue;
        names.insert(std::string(image.data() + offset, strnlen(image.data() + offset, image.size() - offset)));
    }
    return names;
}

}  // namespace testing_support
