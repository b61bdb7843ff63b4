// Helpers of the MSVC-mode modules of the test host: no C or C++ library is
// linked, so printing and text go through Win32 (kernel32 and user32).
#pragma once

#include <windows.h>
#include <stdarg.h>

namespace msvchost {

// To the process's standard output; a line is written whole.
void WriteOut(const char* text);
// wsprintf's formats: %d %u %x %s (narrow) %ls (wide); no floating point.
void PrintF(const char* format, ...);
void ToUtf8(const wchar_t* text, char* out, int capacity);
bool SameText(const wchar_t* a, const wchar_t* b);

}  // namespace msvchost
