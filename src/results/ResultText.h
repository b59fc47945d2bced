#pragma once
#include <cstdint>
#include <string>

namespace DefaultNamespace::Window {

// A counter pattern of the result windows with "{0}" (or another placeholder) replaced by a byte
// written in decimal ("MATCH {0}%" with 87 -> "MATCH 87%").
inline std::string FormatCount(const std::string& pattern, std::uint8_t value,
                               const std::string& placeholder = "{0}") {
    const std::string number = std::to_string(static_cast<unsigned>(value));
    std::string out = pattern;
    for (size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + number.size()))
        out.replace(at, placeholder.size(), number);
    return out;
}

}  // namespace DefaultNamespace::Window
