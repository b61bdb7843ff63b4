// The rules by which fields of the service's answers are read.
// Portable: no Windows header, so it can be built natively for fuzzing.
//
// Every function reads `key` of `object`, which must be a JSON object or null
// (null reads as an object without fields). A missing field gives `def`.
// Each returns false when the value cannot be converted (an array or object
// where text or a number is wanted, a number outside the 32-bit signed range,
// a holder that is neither object nor null); `out` is then left untouched and
// the caller fails its whole request. None of them throws.
#pragma once

#include <json/value.h>
#include <string>

// Text rule: null gives "", a text is taken as it stands, an integer gives its
// decimal digits, a real number the library's decimal form, booleans "true"/"false".
bool ReadTextField(const Json::Value& object, const char* key, const std::string& def, std::string& out);

// Integer rule: null gives 0, an integer within 32 bits as it is, a real number
// within range truncated toward zero, a text its leading decimal number
// (white space and a sign skipped; no digits give 0), booleans 1/0.
bool ReadIntField(const Json::Value& object, const char* key, int def, int& out);

// Text-then-number rule: the text rule, then the leading decimal number of that
// text (so 1, "1" and 1.9 give 1 and true gives 0).
bool ReadTextNumberField(const Json::Value& object, const char* key, const std::string& def, int& out);

// The same rules on a value itself (for a field already looked up).
bool ReadTextValue(const Json::Value& value, std::string& out);
bool ReadIntValue(const Json::Value& value, int& out);

// The member `key` of `object`; null when `object` is not an object or has none.
const Json::Value* FindMember(const Json::Value& object, const char* key);

// The leading decimal number of a text, as the integer rule reads texts.
// False when that number does not fit in 32 bits.
bool LeadingNumber(const std::string& text, int& out);

// Reads several fields of one payload and remembers whether any failed, so a
// request reads everything first and hands out results only when Ok().
class CFieldReader {
public:
    explicit CFieldReader(const Json::Value& object);
    std::string Text(const char* key, const std::string& def);
    int Int(const char* key, int def);
    int TextNumber(const char* key, const std::string& def);
    bool Ok() const { return m_ok; }

private:
    const Json::Value& m_object;
    bool m_ok;
};
