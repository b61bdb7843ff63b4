// A web address split the way WinHTTP takes it: host and port for
// WinHttpConnect, path for WinHttpOpenRequest, secure for its flag.
#pragma once

#include <string>

namespace win32 {

struct HttpUrl {
    bool secure = false;  // https
    std::wstring host;
    unsigned short port = 0;  // the scheme's default when the address names none
    std::wstring path;        // with the query, if any; "/" when the address has none
};

// True for an http:// or https:// address with a host. False for any other
// scheme, a missing host, an address WinHTTP cannot read, or one with a NUL
// inside (WinHTTP would read only up to it).
bool SplitHttpUrl(const std::wstring& url, HttpUrl& parts);

}  // namespace win32
