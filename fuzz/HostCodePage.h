// Code pages of this (Linux) system in the shape of the Windows conversion
// calls, for fuzzing the conversions' buffer rules natively: the ANSI code
// page is 936 (GBK, through iconv) as on the machines the plug-in is tested
// on, with the two single bytes Windows adds to it (0x80 and 0xFF), UTF-8 is
// decoded here. Wide text is UTF-16 as on Windows (a character above U+FFFF
// is a surrogate pair, whatever the width of this system's wchar_t). As with
// flags 0 on Windows, what cannot be converted becomes a replacement
// character ("?" in the code page) instead of failing.
#pragma once

#include "CodePageRules.h"

const CodePageCalls& HostAnsiCodePage();  // code page 936
const CodePageCalls& HostUtf8CodePage();  // UTF-8 (toWide only)

// The three conversions of the plug-in, over the code pages above.
std::wstring HostAnsiToWide(const std::string& narrow);
std::wstring HostUtf8ToWide(const std::string& narrow);
std::string HostWideToAnsi(const std::wstring& wide);
