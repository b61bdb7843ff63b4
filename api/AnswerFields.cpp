#include "AnswerFields.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The field, or null when it is missing. False when `object` cannot hold fields.
bool FindField(const Json::Value& object, const char* key, const Json::Value*& field) {
    field = nullptr;
    if (object.isNull()) return true;
    if (!object.isObject()) return false;
    field = object.find(key, key + std::strlen(key));
    return true;
}

}  // namespace

const Json::Value* FindMember(const Json::Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    return object.find(key, key + std::strlen(key));
}

bool LeadingNumber(const std::string& text, int& out) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Counted in 64 bits and stopped at the first digit past the 32-bit range,
    // so a long run of digits cannot overflow the count itself.
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) return false;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

bool ReadTextValue(const Json::Value& value, std::string& out) {
    try {
        switch (value.type()) {
        case Json::nullValue: out.clear(); return true;
        case Json::stringValue:
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
        case Json::booleanValue: out = value.asString(); return true;
        default: return false;
        }
    } catch (...) {
        return false;
    }
}

bool ReadIntValue(const Json::Value& value, int& out) {
    try {
        switch (value.type()) {
        case Json::nullValue: out = 0; return true;
        case Json::intValue:
        case Json::uintValue:
            if (!value.isInt()) return false;
            out = value.asInt();
            return true;
        case Json::realValue: {
            const double real = value.asDouble();
            // Anything that truncates into the range is in it; NaN fails both tests.
            if (!(real > -2147483649.0 && real < 2147483648.0)) return false;
            out = static_cast<int>(real);
            return true;
        }
        case Json::stringValue: return LeadingNumber(value.asString(), out);
        case Json::booleanValue: out = value.asBool() ? 1 : 0; return true;
        default: return false;
        }
    } catch (...) {
        return false;
    }
}

bool ReadTextField(const Json::Value& object, const char* key, const std::string& def, std::string& out) {
    const Json::Value* field;
    if (!FindField(object, key, field)) return false;
    if (!field) {
        try {
            out = def;
        } catch (...) {
            return false;
        }
        return true;
    }
    return ReadTextValue(*field, out);
}

bool ReadIntField(const Json::Value& object, const char* key, int def, int& out) {
    const Json::Value* field;
    if (!FindField(object, key, field)) return false;
    if (!field) {
        out = def;
        return true;
    }
    return ReadIntValue(*field, out);
}

bool ReadTextNumberField(const Json::Value& object, const char* key, const std::string& def, int& out) {
    std::string text;
    if (!ReadTextField(object, key, def, text)) return false;
    return LeadingNumber(text, out);
}

CFieldReader::CFieldReader(const Json::Value& object) : m_object(object), m_ok(object.isNull() || object.isObject()) {}

std::string CFieldReader::Text(const char* key, const std::string& def) {
    std::string value;
    if (m_ok && !ReadTextField(m_object, key, def, value)) m_ok = false;
    return value;
}

int CFieldReader::Int(const char* key, int def) {
    int value = 0;
    if (m_ok && !ReadIntField(m_object, key, def, value)) m_ok = false;
    return value;
}

int CFieldReader::TextNumber(const char* key, const std::string& def) {
    int value = 0;
    if (m_ok && !ReadTextNumberField(m_object, key, def, value)) m_ok = false;
    return value;
}
