// The streams made by fixtures/make-media (Debian's native ffmpeg, libx264 +
// AAC) in the build folder, and the port of the RTMP server that
// fixtures/rtmp-server started, as the test program finds them.
#pragma once

#include "TestPaths.h"

#include <cstdio>
#include <string>

namespace player_testing {

inline std::wstring BuildFolder() {
    std::wstring bin = testing_support::BinFolder();  // ...\bin\ .
    const size_t cut = bin.find_last_of(L'\\', bin.size() - 2);
    return bin.substr(0, cut + 1);
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadBuildFile(const std::wstring& relative) {
    std::string bytes;
    FILE* file = _wfopen((BuildFolder() + relative).c_str(), L"rb");
    if (!file) return bytes;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

inline std::string MediaFile(const std::string& name) {
    return ReadBuildFile(L"player-media\\" + std::wstring(name.begin(), name.end()));
}

// rtmp://127.0.0.1:<port>/live/quad, or empty when the server is not there.
inline std::string RtmpQuadUrl() {
    std::string port = ReadBuildFile(L"player-rtmp\\port");
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    return port.empty() ? std::string() : "rtmp://127.0.0.1:" + port + "/live/quad";
}

}  // namespace player_testing
