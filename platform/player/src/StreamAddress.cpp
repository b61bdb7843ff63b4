/*
 * Accepts rtmp, http and https addresses that name a host, and picks the stream kind from the
 * scheme or, for http and https, from the extension of the path behind the host.
 */
#include "StreamAddress.h"

#include "win32/Utf.h"

#include <cwctype>

namespace {

// Only `text` is lowered, so `prefix` must be lower case already.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// The path's extension, lower case, without query or fragment.
std::wstring PathExtension(const std::wstring& url, size_t pathStart) {
    size_t end = url.find_first_of(L"?#", pathStart);
    if (end == std::wstring::npos) end = url.size();
    // Both searches run back from the cut, so a query cannot lend its dots or slashes: the path
    // /a.flv?f=b.m3u8 gives "flv".
    const size_t slash = url.rfind(L'/', end == 0 ? 0 : end - 1);
    const size_t dot = url.rfind(L'.', end == 0 ? 0 : end - 1);
    // A dot in the host or in an earlier directory starts no extension: a bare host cam.flv and
    // the path /v1.2/live both give an empty string.
    if (dot == std::wstring::npos || dot < pathStart || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring extension = url.substr(dot + 1, end - dot - 1);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension;
}

}  // namespace

bool ParseStreamAddress(const std::wstring& url, StreamAddress* address) {
    size_t hostStart = 0;
    bool rtmp = false;
    if (StartsWithNoCase(url, L"http://")) {
        hostStart = 7;
    } else if (StartsWithNoCase(url, L"https://")) {
        hostStart = 8;
    } else if (StartsWithNoCase(url, L"rtmp://")) {
        hostStart = 7;
        rtmp = true;
    } else {
        return false;
    }
    size_t hostEnd = url.find_first_of(L"/?#", hostStart);
    if (hostEnd == std::wstring::npos) hostEnd = url.size();
    if (hostEnd == hostStart || url.find_first_of(L" \t\r\n") != std::wstring::npos) return false;

    // Filled apart and copied at the end, so `address` stays untouched whenever false is returned.
    // An extension other than the two below leaves the kind at kProbe.
    StreamAddress parsed;
    parsed.url = win32::WideToUtf8(url);
    if (parsed.url.empty()) return false;
    if (rtmp) {
        parsed.kind = StreamKind::kRtmp;
    } else {
        const std::wstring extension = PathExtension(url, hostEnd);
        if (extension == L"flv") parsed.kind = StreamKind::kFlv;
        else if (extension == L"m3u8") parsed.kind = StreamKind::kHls;
    }
    *address = parsed;
    return true;
}
