// The buffer rules of the text conversions, apart from the code-page calls
// themselves, so that they build natively too (fuzzed over a code-page
// converter of the host system). Portable: no Windows header.
#pragma once

#include <string>

// The calls a conversion is made with, in the shape of MultiByteToWideChar and
// WideCharToMultiByte with flags 0 over a NUL-terminated input: with no output
// (capacity 0) they answer the units the whole conversion needs, terminator
// included; with an output of `capacity` units they convert and answer the
// units written, or 0 when it does not fit or cannot be converted.
struct CodePageCalls {
    int (*toWide)(const char* text, wchar_t* out, int capacity);
    int (*toNarrow)(const wchar_t* text, char* out, int capacity);
};

// Into a zero-filled buffer of twice the input plus ten units, converted only
// when the result leaves the last unit free; the result is cut at its first
// NUL. Empty when it does not fit, fails or the buffer cannot be allocated.
std::wstring WidenInFixedBuffer(const CodePageCalls& page, const std::string& narrow);
std::string NarrowInFixedBuffer(const CodePageCalls& page, const std::wstring& wide);

// Into a buffer of exactly the measured size; cut at the first NUL.
std::wstring WidenMeasured(const CodePageCalls& page, const std::string& narrow);
