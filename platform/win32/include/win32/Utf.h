// UTF-8 <-> UTF-16 and the system ANSI code page -> UTF-16. Each returns a
// new string and never throws; a text that cannot be converted at all gives
// the empty result, so callers cannot tell "empty" from "failed" and need not.
#pragma once

#include <cstddef>
#include <string>

namespace win32 {

// The `size` bytes at `data`, NULs inside included. Invalid sequences become
// U+FFFD. Empty for null data, no bytes or more than INT_MAX of them.
std::wstring Utf8ToWide(const char* data, size_t size);
inline std::wstring Utf8ToWide(const std::string& text) { return Utf8ToWide(text.data(), text.size()); }

// The `size` units at `data`, NULs inside included. Unpaired surrogates become
// U+FFFD; callers that must keep them escape them first. Empty for null data,
// no units or more than INT_MAX / 4 of them (the result must fit an int).
std::string WideToUtf8(const wchar_t* data, size_t size);
inline std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }

// A NUL-terminated text in the system ANSI code page, up to its terminator.
// Empty for a null or empty text.
std::wstring AnsiToWide(const char* text);

}  // namespace win32
