#include "TextCodec.h"

#include <OBSApi.h>

#include <vector>

namespace {

// ANSI conversions write into a zero-filled buffer of twice the input plus ten
// units and convert only when the result leaves the last unit free, so the
// result always ends inside the buffer.
size_t AnsiBufferSize(size_t inputLength) {
    return inputLength * 2 + 10;
}

}  // namespace

std::wstring AnsiToWide(const std::string& narrow) {
    if (narrow.empty()) return std::wstring();
    try {
        std::vector<wchar_t> buffer(AnsiBufferSize(narrow.size()), L'\0');
        const int needed = MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
        if (needed <= 0 || static_cast<size_t>(needed) > buffer.size() - 1) return std::wstring();
        if (MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, buffer.data(),
                                static_cast<int>(buffer.size())) <= 0)
            return std::wstring();
        return std::wstring(buffer.data());
    } catch (...) {
        return std::wstring();
    }
}

std::wstring Utf8ToWide(const std::string& narrow) {
    if (narrow.empty()) return std::wstring();
    try {
        const int needed = MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, nullptr, 0);
        if (needed <= 0) return std::wstring();
        std::vector<wchar_t> buffer(static_cast<size_t>(needed), L'\0');
        if (MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, buffer.data(), needed) <= 0)
            return std::wstring();
        return std::wstring(buffer.data());
    } catch (...) {
        return std::wstring();
    }
}

std::string WideToAnsi(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    try {
        std::vector<char> buffer(AnsiBufferSize(wide.size()), '\0');
        const int needed =
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
        if (needed <= 0 || static_cast<size_t>(needed) > buffer.size() - 1) return std::string();
        if (WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, buffer.data(),
                                static_cast<int>(buffer.size()), nullptr, nullptr) <= 0)
            return std::string();
        return std::string(buffer.data());
    } catch (...) {
        return std::string();
    }
}

std::string Utf8ToAnsi(const std::string& narrow) {
    return WideToAnsi(Utf8ToWide(narrow));
}

void LogLine(const std::wstring& line) {
    Log(L"%s", line.c_str());
}

void LogLine(const std::string& line) {
    LogLine(AnsiToWide(line));
}
