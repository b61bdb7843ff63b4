// Text conversions between the system ANSI code page, UTF-8 and UTF-16.
// Each returns a new string; an empty input, a text that does not fit the
// output buffer or a buffer that cannot be allocated gives the empty result.
// None of them throws.
#pragma once

#include <string>

std::wstring AnsiToWide(const std::string& narrow);  // ANSI code page -> UTF-16
std::wstring Utf8ToWide(const std::string& narrow);  // UTF-8 -> UTF-16
std::string WideToAnsi(const std::wstring& wide);    // UTF-16 -> ANSI code page
std::string Utf8ToAnsi(const std::string& narrow);   // UTF-8 -> ANSI code page
