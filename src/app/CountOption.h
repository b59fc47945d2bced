#pragma once
// Whole-number options of the command line, shared by the game and its tools.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "platform/engine/JsonText.h"

namespace App {

inline bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of type T from `text`: digits only, within T's range.
template <class T>
std::optional<T> ParseCount(const std::string& text) {
    if (!AllDigits(text)) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Counts: whole numbers from 1 up, refused as "N >= 1" with a short quote of what was given.
inline CLI::Validator AtLeastOne() {
    return CLI::Validator(
        [](std::string& text) {
            const auto n = ParseCount<long long>(text);
            return n && *n >= 1 ? std::string() : "N >= 1 (got \"" + Engine::TextPrefix(text) + "\")";
        },
        "N >= 1");
}

}  // namespace App
