#include "TextUtf8.h"

#include <windows.h>

#include <climits>

std::string WideToUtf8(const std::wstring& text) {
    if (text.empty() || text.size() > INT_MAX / 4) return std::string();
    const int length = static_cast<int>(text.size());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring Utf8ToWide(const char* data, size_t size) {
    if (!data || size == 0 || size > INT_MAX) return std::wstring();
    const int length = static_cast<int>(size);
    int chars = MultiByteToWideChar(CP_UTF8, 0, data, length, nullptr, 0);
    if (chars <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, data, length, &out[0], chars);
    return out;
}
