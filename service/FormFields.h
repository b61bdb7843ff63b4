// Form-encoded request bodies as the service receives them, and the strict
// readers of single values. No Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <string>

using FormFields = std::map<std::string, std::string>;

// Splits "a=1&b=2" into keys and values, percent-decoding both ("+" is a
// space). Returns false, with a reason in `error`, for a broken escape, a
// key given twice, or a key or value that is not UTF-8 once decoded; `fields`
// is then left as it was. An empty body gives no fields.
bool ParseFormBody(const std::string& body, FormFields& fields, std::string& error);

// Decodes "%XX" escapes and "+"; false for a "%" not followed by two hex digits.
bool PercentDecode(const std::string& text, std::string& out);

bool IsValidUtf8(const std::string& text);

// A whole decimal number in the 32-bit signed range: optional "-", digits,
// nothing else.
bool ParseInt32(const std::string& text, int32_t& value);
