// Form-encoded request bodies. Portable: no Windows header.
#pragma once

#include <string>

// RFC 3986 percent-encoding: every byte other than an ASCII letter, a digit,
// "-", ".", "_" or "~" becomes "%" and two upper-case hexadecimal digits.
std::string PercentEncode(const std::string& text);
