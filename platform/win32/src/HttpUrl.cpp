#include "win32/HttpUrl.h"

#include <windows.h>
#include <winhttp.h>

#include <utility>

namespace win32 {

bool SplitHttpUrl(const std::wstring& url, HttpUrl& parts) {
    if (url.empty() || url.find(L'\0') != std::wstring::npos) return false;
    URL_COMPONENTS cracked = {};
    cracked.dwStructSize = sizeof(cracked);
    cracked.dwSchemeLength = static_cast<DWORD>(-1);
    cracked.dwHostNameLength = static_cast<DWORD>(-1);
    cracked.dwUrlPathLength = static_cast<DWORD>(-1);
    cracked.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &cracked)) return false;
    if (cracked.nScheme != INTERNET_SCHEME_HTTP && cracked.nScheme != INTERNET_SCHEME_HTTPS) return false;
    if (!cracked.lpszHostName || cracked.dwHostNameLength == 0) return false;
    HttpUrl split;
    split.secure = cracked.nScheme == INTERNET_SCHEME_HTTPS;
    split.host.assign(cracked.lpszHostName, cracked.dwHostNameLength);
    split.port = cracked.nPort;
    if (cracked.lpszUrlPath) split.path.assign(cracked.lpszUrlPath, cracked.dwUrlPathLength);
    if (cracked.lpszExtraInfo) split.path.append(cracked.lpszExtraInfo, cracked.dwExtraInfoLength);
    if (split.path.empty()) split.path = L"/";
    parts = std::move(split);
    return true;
}

}  // namespace win32
