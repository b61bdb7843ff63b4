#include "UIUtil.h"

#include <cwchar>
#include <cwctype>

namespace DuiLib {
namespace ui {

DWORD ParseColor(const wchar_t* value) {
    if (!value) return 0;
    while (*value == L' ') ++value;
    if (*value == L'#') {
        ++value;
    } else if (value[0] == L'0' && (value[1] == L'x' || value[1] == L'X')) {
        value += 2;
    }
    DWORD color = 0;
    int digits = 0;
    for (; *value && digits < 8; ++value, ++digits) {
        wchar_t c = *value;
        DWORD nibble;
        if (c >= L'0' && c <= L'9') nibble = c - L'0';
        else if (c >= L'a' && c <= L'f') nibble = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F') nibble = c - L'A' + 10;
        else break;
        color = (color << 4) | nibble;
    }
    if (digits == 0) return 0;
    if (digits <= 6) color |= 0xFF000000;
    return color;
}

namespace {
// Reads up to `count` comma-separated integers.
void ParseInts(const wchar_t* value, long* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    if (!value) return;
    const wchar_t* p = value;
    for (int i = 0; i < count && *p; ++i) {
        wchar_t* end = nullptr;
        out[i] = std::wcstol(p, &end, 10);
        if (end == p) break;
        p = end;
        while (*p == L' ') ++p;
        if (*p != L',') break;
        ++p;
    }
}
}  // namespace

RECT ParseRect(const wchar_t* value) {
    long v[4];
    ParseInts(value, v, 4);
    return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(const wchar_t* value) {
    long v[2];
    ParseInts(value, v, 2);
    return SIZE{v[0], v[1]};
}

bool ParseBool(const wchar_t* value) {
    if (!value) return false;
    if (EqualsNoCase(value, L"true")) return true;
    return ParseInt(value) != 0;
}

int ParseInt(const wchar_t* value) {
    if (!value) return 0;
    return static_cast<int>(std::wcstol(value, nullptr, 10));
}

bool Equals(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return a == b;
    return std::wcscmp(a, b) == 0;
}

bool EqualsNoCase(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b) {
        if (std::towlower(*a) != std::towlower(*b)) return false;
    }
    return *a == *b;
}

}  // namespace ui
}  // namespace DuiLib
