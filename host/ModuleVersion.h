// The version a module carries in its version resource.
#pragma once

#include <string>

// The module's "FileVersion" text (its first translation), else the numbers of
// its fixed version block; empty when the file carries no version resource.
std::wstring ModuleVersionText(const std::wstring& path);
