#include "FormatString.h"

#include <cstdio>
#include <vector>

std::string FormatStringV(const char* format, va_list args) {
    if (!format) return std::string();
    try {
        va_list measure;
        va_copy(measure, args);
        const int length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (length < 0) return std::string();
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        va_list write;
        va_copy(write, args);
        const int written = std::vsnprintf(buffer.data(), buffer.size(), format, write);
        va_end(write);
        if (written != length) return std::string();
        return std::string(buffer.data(), static_cast<size_t>(length));
    } catch (...) {
        return std::string();
    }
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}
