#pragma once
#include <string>

namespace DefaultNamespace {

// A text pattern with its "{0}" placeholders replaced by `value` ("Level {0}" -> "Level 7").
inline std::string FormatPattern(const std::string& pattern, const std::string& value) {
    static const std::string placeholder = "{0}";
    std::string out = pattern;
    for (size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + value.size()))
        out.replace(at, placeholder.size(), value);
    return out;
}

}  // namespace DefaultNamespace
