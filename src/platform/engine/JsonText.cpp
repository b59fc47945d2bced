/*
 * Screens JSON text with a flat character scan before parsing and turns failures into short
 * reasons. ParseJson asks JsonDepth first and hands the text to the parser only if it passes;
 * parser exceptions are caught there and their messages go through TextPrefix, so callers see
 * nullopt and one bounded line.
 */
#include "platform/engine/JsonText.h"

namespace Engine {

int JsonDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // `deepest` keeps the peak after brackets close: "[{}]" gives 2, and with limit 1 the
            // scan stops at the brace and returns 2.
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return limit + 1;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closing brackets leave the depth at 0, so "]][" still counts as 1.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::ordered_json> ParseJson(std::string_view text, std::string& error, int maxDepth) {
    if (JsonDepth(text, maxDepth) > maxDepth) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."; the part after
        // the position may quote a long token, so it is cut short.
        std::string what = e.what();
        if (const auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        error = TextPrefix(what, 160);
        return std::nullopt;
    }
}

std::string TextPrefix(std::string_view text, std::size_t maxBytes) {
    std::size_t end = text.size();
    bool cut = false;
    if (end > maxBytes) {
        // text[end] is the first byte dropped. If it continues a character, the whole character
        // goes: a two-byte character with maxBytes 1 leaves only "...", which comes on top of
        // maxBytes.
        end = maxBytes;
        // Back up over UTF-8 continuation bytes so no character is split.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        cut = true;
    }
    std::string out(text.substr(0, end));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (cut) out += "...";
    return out;
}

}  // namespace Engine
