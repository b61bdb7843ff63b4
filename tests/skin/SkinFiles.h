// The skin as the build packs it: the archive and the files it was packed from.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace skinfiles {

using Bytes = std::vector<unsigned char>;

// Every entry of the package, as named in the archive.
inline const std::vector<std::string>& EntryNames() {
    // This list is kept by hand. SkinPackageTest compares it with the archive by count and by
    // name, so a file added to the skin or dropped from it has to be changed here too.
    static const std::vector<std::string> names = {"WinConsole.xml",
                                                   "default/add_hover.png",
                                                   "default/add_normal.png",
                                                   "default/add_pushed.png",
                                                   "default/bk_default.png",
                                                   "default/btn_217x36.png",
                                                   "default/btn_217x36_s.png",
                                                   "default/btn_217x36_s_h.png",
                                                   "default/btn_217x36_s_s.png",
                                                   "default/btn_operate.png",
                                                   "default/btn_pop_close.png",
                                                   "default/btn_pop_close_h.png",
                                                   "default/btn_pop_close_s.png",
                                                   "default/shadow_bk.png",
                                                   "default/tab_icon.png"};
    return names;
}

inline bool ReadFile(const std::string& path, Bytes* out) {
    // Binary mode matters on Windows: text mode would turn "\r\n" into "\n" and stop at 0x1A, and
    // the PNG signature holds both.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // Replaces what `out` held. If the file does not open, `out` is left as it was; an empty file
    // is a success with no bytes.
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Both macros have to be defined from outside this header.
inline std::string ArchivePath() { return VELARO_SKIN_ZIP_PATH; }
inline std::string SourcePath(const std::string& entry) { return std::string(VELARO_SKIN_SOURCE_DIR) + "/" + entry; }

inline bool IsPng(const unsigned char* data, size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Exactly 8 bytes is refused, as a signature with nothing after it is no picture. The null and
    // size tests come first so that memcmp never reads past the data.
    return data && size > 8 && std::memcmp(data, signature, 8) == 0;
}

}  // namespace skinfiles
