/*
 * Reads form-encoded text strictly: a body is cut at '&' and '=', each piece is percent-decoded,
 * and the decoded bytes must be valid UTF-8. ParseFormBody drives PercentDecode and IsValidUtf8,
 * while ParseInt32 stands apart and reads one number from text. The readers with an output build
 * the result in a local and hand it over as their last step, so a failed call leaves the caller's
 * value untouched.
 */
#include "FormFields.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// "%41" gives 4 * 16 + 1 = 65, the letter A. An escape cut short by the end of the text, such as
// "%4", gets -1 for the absent digit and fails like a wrong one.
bool PercentDecode(const std::string& text, std::string& out) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            decoded += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own ++i then passes the '%'.
            i += 2;
        } else {
            decoded += c;
        }
    }
    out.swap(decoded);
    return true;
}

bool IsValidUtf8(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned c = p[i];
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes C0 and C1 could only begin overlong forms, and F5 and up would pass U+10FFFF.
        // These, and a continuation byte with no lead, end in the last else.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool ParseFormBody(const std::string& body, FormFields& fields, std::string& error) {
    FormFields parsed;
    size_t pos = 0;
    // With pos equal to the size there is one more round, which sees the empty piece after a
    // trailing '&' and skips it. The last piece sets pos to size + 1, which ends the loop.
    while (pos <= body.size() && !body.empty()) {
        size_t end = body.find('&', pos);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(pos, end - pos);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string key, value;
            // Splitting comes before decoding, so "%26" and "%3D" stay data inside a key or value.
            // Only the first '=' separates: "a=b=c" gives "b=c", and a piece without '=' gives an
            // empty value.
            if (!PercentDecode(pair.substr(0, eq), key) ||
                (eq != std::string::npos && !PercentDecode(pair.substr(eq + 1), value))) {
                error = "malformed percent escape in field \"" + pair.substr(0, eq) + "\"";
                return false;
            }
            if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
                error = "field is not UTF-8";
                return false;
            }
            if (key.empty()) {
                error = "field without a name";
                return false;
            }
            // Keys are compared after decoding, so "a=1&%61=2" counts as the same key twice.
            if (!parsed.emplace(key, value).second) {
                error = "field \"" + key + "\" given twice";
                return false;
            }
        }
        pos = end + 1;
    }
    fields.swap(parsed);
    return true;
}

bool ParseInt32(const std::string& text, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Checked at every digit so that v can't overflow, however long the text. 2147483648 must
        // pass here because "-2147483648" is valid; without the sign it fails the range check
        // below.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}
