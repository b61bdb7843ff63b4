// Files named by UTF-8 paths (the command line arrives as UTF-16 and is kept
// as UTF-8 so that any name works, whatever the ANSI code page).
#pragma once

#include <cstdio>
#include <string>

// `mode` as for _wfopen; null on failure. Under Wine an absolute Unix path
// ("/tmp/x") names that Unix file.
FILE* OpenUtf8File(const std::string& path, const wchar_t* mode);
bool ReadUtf8File(const std::string& path, std::string& content);
bool WriteUtf8File(const std::string& path, const std::string& content);
