// UTF-16 <-> UTF-8 for the library's files.
#pragma once

#include <string>

// Unpaired surrogates become U+FFFD; callers that must keep them escape them first.
std::string WideToUtf8(const std::wstring& text);
// Invalid byte sequences become U+FFFD.
std::wstring Utf8ToWide(const char* data, size_t size);
