#include "win32/Utf.h"

#include <windows.h>

#include <climits>

namespace win32 {

// Flags 0 throughout: what cannot be converted becomes U+FFFD instead of
// failing the whole text, which is what every caller wants for names and logs.

std::wstring Utf8ToWide(const char* data, size_t size) {
    if (!data || size == 0 || size > INT_MAX) return std::wstring();
    const int length = static_cast<int>(size);
    const int units = MultiByteToWideChar(CP_UTF8, 0, data, length, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, data, length, &wide[0], units);
    return wide;
}

std::string WideToUtf8(const wchar_t* data, size_t size) {
    if (!data || size == 0 || size > INT_MAX / 4) return std::string();
    const int length = static_cast<int>(size);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, data, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, data, length, &narrow[0], bytes, nullptr, nullptr);
    return narrow;
}

std::wstring AnsiToWide(const char* text) {
    if (!text) return std::wstring();
    // Over the terminator, as the code page sees it: a lead byte just before
    // the end is the code page's business, not ours.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (units <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], units);
    wide.resize(static_cast<size_t>(units - 1));
    return wide;
}

}  // namespace win32
