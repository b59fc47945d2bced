#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Deepest nesting of arrays and objects that the game reads from any JSON text (saved state,
// settings, scenes, downloaded lists). Deeper texts are refused before parsing, so no reader,
// copy or dump of the value can run out of stack.
inline constexpr int MAX_JSON_DEPTH = 64;

// Nesting depth of the arrays and objects of `text` (brackets inside strings do not count),
// found without parsing. Counting stops once `limit` is passed, returning limit + 1.
int JsonDepth(std::string_view text, int limit = MAX_JSON_DEPTH);

// Parses `text` when its nesting stays within `maxDepth`. Otherwise nullopt and a short one-line
// reason in `error` (never the text itself beyond a short prefix).
std::optional<nlohmann::ordered_json> ParseJson(std::string_view text, std::string& error,
                                                int maxDepth = MAX_JSON_DEPTH);

// At most `maxBytes` of `text` for a log line: cut at a character boundary, control characters
// shown as spaces, "..." appended when cut.
std::string TextPrefix(std::string_view text, std::size_t maxBytes = 40);

}  // namespace Engine
