#pragma once
// Shim for std::to_chars of a float in its shortest round-trip form: clang 14's libc++ has only the
// integer overloads. Where the standard library has it, it is used as it is.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Shim {

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
// The shortest digits that read back as `value`, written in `format` (fixed or scientific).
inline std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
    char digits[32];
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(value));
        if (std::strtof(digits, nullptr) == value) break;
    }
    std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(value));
    char text[64];
    if (format == std::chars_format::scientific) {
        std::memcpy(text, digits, sizeof digits);
    } else {
        const int exponent = std::atoi(std::strchr(digits, 'e') + 1);
        if (exponent >= precision - 1) {
            // Whole number: the digits, then zeros.
            int n = 0;
            for (const char* c = digits; *c && *c != 'e'; ++c)
                if (*c == '-' || (*c >= '0' && *c <= '9')) text[n++] = *c;
            for (int z = 0; z < exponent - (precision - 1) && n < 60; ++z) text[n++] = '0';
            text[n] = '\0';
        } else {
            std::snprintf(text, sizeof text, "%.*f", precision - 1 - exponent, static_cast<double>(value));
        }
    }
    const size_t size = std::strlen(text);
    if (static_cast<size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc()};
}
#else
inline std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
    return std::to_chars(first, last, value, format);
}
#endif

}  // namespace Shim
