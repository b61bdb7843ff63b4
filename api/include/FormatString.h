// printf-style formatting into a narrow string of any length.
// Portable: no Windows header.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__MINGW32__)
#define VELARO_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define VELARO_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define VELARO_PRINTF_FORMAT(f, a)
#endif

// The formatted text, exactly as long as the formatter measures it; empty when
// the format cannot be applied or the memory cannot be had. Never throws.
std::string FormatString(const char* format, ...) VELARO_PRINTF_FORMAT(1, 2);
std::string FormatStringV(const char* format, va_list args);
