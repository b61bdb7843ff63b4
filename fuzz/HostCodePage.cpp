#include "HostCodePage.h"

#include <iconv.h>

#include <cstring>
#include <string>

namespace {

const wchar_t kReplacement = 0xFFFD;

// Converted whole first, then copied out as the Windows calls do: the count
// with no output, 0 when the output is too small.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* out, int capacity) {
    const size_t units = converted.size() + 1;  // with the terminator
    if (units > 0x7FFFFFFF) return 0;
    if (capacity == 0) return static_cast<int>(units);
    if (!out || static_cast<size_t>(capacity) < units) return 0;
    std::memcpy(out, converted.c_str(), units * sizeof(Unit));
    return static_cast<int>(units);
}

// One character through iconv; false when it has no form in the other side.
bool IconvOne(iconv_t cd, const char* in, size_t inBytes, char* out, size_t outSize, size_t& written) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in);
    char* to = out;
    size_t left = inBytes, room = outSize;
    if (iconv(cd, &from, &left, &to, &room) == static_cast<size_t>(-1) || left != 0) return false;
    written = outSize - room;
    return true;
}

iconv_t GbkToWide() {
    static iconv_t cd = iconv_open("WCHAR_T", "GBK");
    return cd;
}

iconv_t WideToGbk() {
    static iconv_t cd = iconv_open("GBK", "WCHAR_T");
    return cd;
}

int AnsiToWideCall(const char* text, wchar_t* out, int capacity) {
    std::wstring wide;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p < 0x80) {
            wide += static_cast<wchar_t>(*p++);
            continue;
        }
        // Single bytes of the code page that GBK does not have.
        if (*p == 0x80 || *p == 0xFF) {
            wide += static_cast<wchar_t>(*p++ == 0x80 ? 0x20AC : 0xF8F5);
            continue;
        }
        wchar_t unit = kReplacement;
        size_t written = 0;
        if (*p >= 0x81 && *p <= 0xFE && p[1] &&
            IconvOne(GbkToWide(), reinterpret_cast<const char*>(p), 2, reinterpret_cast<char*>(&unit), sizeof(unit),
                     written) &&
            written == sizeof(unit)) {
            p += 2;
        } else {
            unit = kReplacement;
            ++p;
        }
        wide += unit;
    }
    return Deliver(wide, out, capacity);
}

// Unit by unit, as the code page's table is read: a unit without a form in
// it, a surrogate (each half of a pair on its own) included, becomes the
// default character "?". iconv passes over some characters silently (the
// Unicode tag characters, U+E0000 to U+E007F), which Windows never does: a
// unit that gives no byte counts as one without a form.
int WideToAnsiCall(const wchar_t* text, char* out, int capacity) {
    std::string narrow;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < 0x80) {
            narrow += static_cast<char>(*p);
            continue;
        }
        if (*p == 0x20AC || *p == 0xF8F5) {
            narrow += static_cast<char>(*p == 0x20AC ? 0x80 : 0xFF);
            continue;
        }
        char bytes[8];
        size_t written = 0;
        const bool surrogate = *p >= 0xD800 && *p <= 0xDFFF;
        if (!surrogate && *p <= 0xFFFF &&
            IconvOne(WideToGbk(), reinterpret_cast<const char*>(p), sizeof(wchar_t), bytes, sizeof(bytes), written) &&
            written > 0)
            narrow.append(bytes, written);
        else narrow += '?';
    }
    return Deliver(narrow, out, capacity);
}

// UTF-8 as Windows decodes it: an ill-formed sequence gives one replacement
// character per maximal bad part.
int Utf8ToWideCall(const char* text, wchar_t* out, int capacity) {
    std::wstring wide;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned c = *p;
        size_t length = c < 0x80                   ? 1
                        : (c >= 0xC2 && c <= 0xDF) ? 2
                        : (c >= 0xE0 && c <= 0xEF) ? 3
                        : (c >= 0xF0 && c <= 0xF4) ? 4
                                                   : 0;
        if (length == 0) {
            wide += kReplacement;
            ++p;
            continue;
        }
        unsigned long code = length == 1 ? c : c & (0xFF >> (length + 1));
        size_t taken = 1;
        bool good = true;
        for (; taken < length; ++taken) {
            if ((p[taken] & 0xC0) != 0x80) {
                good = false;
                break;
            }
            code = (code << 6) | (p[taken] & 0x3F);
        }
        if (good && ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
                     (code >= 0xD800 && code <= 0xDFFF)))
            good = false;
        // UTF-16, as on Windows: a character above U+FFFF is a surrogate pair.
        if (good && code > 0xFFFF) {
            wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            wide += good ? static_cast<wchar_t>(code) : kReplacement;
        }
        p += taken;
    }
    return Deliver(wide, out, capacity);
}

const CodePageCalls kAnsi = {AnsiToWideCall, WideToAnsiCall};
const CodePageCalls kUtf8 = {Utf8ToWideCall, nullptr};

}  // namespace

const CodePageCalls& HostAnsiCodePage() { return kAnsi; }
const CodePageCalls& HostUtf8CodePage() { return kUtf8; }

std::wstring HostAnsiToWide(const std::string& narrow) { return WidenInFixedBuffer(kAnsi, narrow); }
std::wstring HostUtf8ToWide(const std::string& narrow) { return WidenMeasured(kUtf8, narrow); }
std::string HostWideToAnsi(const std::wstring& wide) { return NarrowInFixedBuffer(kAnsi, wide); }
