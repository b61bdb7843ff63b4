// The text form of a settings tree, one line per entry, UTF-8:
//
//   #velaro-settings 1
//   name=value            an item of the enclosing element
//   [child                 a child element, until the matching "]"
//   ]
//
// Lines may be indented. Names and values are escaped so that every string
// comes back unchanged: \\ \n \r \t and \uXXXX (control characters, unpaired
// surrogates, and in names "=" and a leading space, "[", "]" or "#").
#pragma once

#include "OBSApi.h"

#include <string>

std::string WriteSettingsText(const XElement* root);

// Adds what it can read to `root`; false when part of the text was unreadable
// (that part is skipped, the rest is kept).
bool ReadSettingsText(const char* data, size_t size, XElement* root);
