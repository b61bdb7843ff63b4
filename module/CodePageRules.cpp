#include "CodePageRules.h"

#include <climits>
#include <vector>

namespace {

// ANSI conversions write into a zero-filled buffer of twice the input plus ten
// units and convert only when the result leaves the last unit free, so the
// result always ends inside the buffer.
size_t FixedBufferSize(size_t inputLength) { return inputLength * 2 + 10; }

// The calls take the size as an int; a longer input cannot be converted.
bool FitsCall(size_t units) { return units <= static_cast<size_t>(INT_MAX); }

}  // namespace

std::wstring WidenInFixedBuffer(const CodePageCalls& page, const std::string& narrow) {
    if (narrow.empty() || narrow.size() > (static_cast<size_t>(INT_MAX) - 10) / 2) return std::wstring();
    try {
        std::vector<wchar_t> buffer(FixedBufferSize(narrow.size()), L'\0');
        const int needed = page.toWide(narrow.c_str(), nullptr, 0);
        if (needed <= 0 || static_cast<size_t>(needed) > buffer.size() - 1) return std::wstring();
        if (page.toWide(narrow.c_str(), buffer.data(), static_cast<int>(buffer.size())) <= 0) return std::wstring();
        return std::wstring(buffer.data());
    } catch (...) {
        return std::wstring();
    }
}

std::string NarrowInFixedBuffer(const CodePageCalls& page, const std::wstring& wide) {
    if (wide.empty() || wide.size() > (static_cast<size_t>(INT_MAX) - 10) / 2) return std::string();
    try {
        std::vector<char> buffer(FixedBufferSize(wide.size()), '\0');
        const int needed = page.toNarrow(wide.c_str(), nullptr, 0);
        if (needed <= 0 || static_cast<size_t>(needed) > buffer.size() - 1) return std::string();
        if (page.toNarrow(wide.c_str(), buffer.data(), static_cast<int>(buffer.size())) <= 0) return std::string();
        return std::string(buffer.data());
    } catch (...) {
        return std::string();
    }
}

std::wstring WidenMeasured(const CodePageCalls& page, const std::string& narrow) {
    if (narrow.empty() || !FitsCall(narrow.size() + 1)) return std::wstring();
    try {
        const int needed = page.toWide(narrow.c_str(), nullptr, 0);
        if (needed <= 0) return std::wstring();
        std::vector<wchar_t> buffer(static_cast<size_t>(needed), L'\0');
        if (page.toWide(narrow.c_str(), buffer.data(), needed) <= 0) return std::wstring();
        // The buffer is the measured size; its last unit is the terminator the
        // call wrote, and the result ends at the first one.
        buffer.back() = L'\0';
        return std::wstring(buffer.data());
    } catch (...) {
        return std::wstring();
    }
}
