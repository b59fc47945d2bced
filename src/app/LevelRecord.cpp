/*
 * Writes one finished level's figures as a single line of JSON and reads such a line back, keeping
 * no state between calls. The writer joins the text by hand while the reader looks up the same
 * keys through the JSON library, so a key added or renamed on one side must change on the other
 * too.
 */
#include "app/LevelRecord.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace App {

namespace {

// Rounds to `decimals` places: Fixed(12.346, 2) gives "12.35".
std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

std::string LevelRecord::ToJson() const {
    return std::string("{\"level\":") + std::to_string(level) + ",\"win\":" + (win ? "true" : "false") +
           ",\"percent\":" + std::to_string(percent) + ",\"coins\":" + std::to_string(coins) +
           ",\"hints\":" + std::to_string(hints) + ",\"layers\":" + std::to_string(layers) +
           ",\"drops\":" + std::to_string(drops) + ",\"frames\":" + std::to_string(frames) +
           ",\"seconds\":" + Fixed(seconds, 3) + ",\"bar\":" + Fixed(bar, 2) +
           ",\"threshold\":" + Fixed(threshold, 3) + ",\"videoCoins\":" + std::to_string(videoCoins) + "}";
}

bool LevelRecord::FromJson(const std::string& line, LevelRecord& out) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    // Parsing with exceptions off gives a discarded value for malformed text, which is no object
    // either.
    if (!j.is_object()) return false;
    try {
        // A missing key or wrong type throws, leaving the fields before it already written to
        // `out`.
        out.level = j.at("level").get<int>();
        out.win = j.at("win").get<bool>();
        out.percent = j.at("percent").get<int>();
        out.coins = j.at("coins").get<std::uint32_t>();
        out.hints = j.at("hints").get<std::uint32_t>();
        out.layers = j.at("layers").get<int>();
        out.drops = j.at("drops").get<int>();
        out.frames = j.at("frames").get<long>();
        out.seconds = j.at("seconds").get<double>();
        out.bar = j.at("bar").get<double>();
        out.threshold = j.at("threshold").get<double>();
        out.videoCoins = j.at("videoCoins").get<std::uint32_t>();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

}  // namespace App
