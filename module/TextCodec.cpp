/*
 * Binds the Windows code-page calls to the shared buffer rules, with UTF-16 as the middle step
 * between UTF-8 and ANSI.
 */
#include "TextCodec.h"

#include <OBSApi.h>

#include "CodePageRules.h"

namespace {

int AnsiToWideCall(const char* text, wchar_t* out, int capacity) {
    // Length -1 reads up to the NUL and counts it: "ab" measures 3.
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity);
}

int Utf8ToWideCall(const char* text, wchar_t* out, int capacity) {
    return MultiByteToWideChar(CP_UTF8, 0, text, -1, out, capacity);
}

int WideToAnsiCall(const wchar_t* text, char* out, int capacity) {
    return WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr);
}

const CodePageCalls kAnsi = {AnsiToWideCall, WideToAnsiCall};
// There is no narrowing call here, so pass this table only to the widening functions.
const CodePageCalls kUtf8 = {Utf8ToWideCall, nullptr};

}  // namespace

std::wstring AnsiToWide(const std::string& narrow) { return WidenInFixedBuffer(kAnsi, narrow); }

std::wstring Utf8ToWide(const std::string& narrow) { return WidenMeasured(kUtf8, narrow); }

std::string WideToAnsi(const std::wstring& wide) { return NarrowInFixedBuffer(kAnsi, wide); }

std::string Utf8ToAnsi(const std::string& narrow) { return WideToAnsi(Utf8ToWide(narrow)); }
