/*
 * Reads the level and match tables from JSON, checks them, and answers which row applies to a
 * level. Both FromJson functions turn each element into a row, then require one for level 1 or
 * lower before building the settings object. Lookups share one scan, so the order of rows in the
 * file decides between several that qualify. A broken rule ends loading through
 * SettingsNode::Fail, which throws, so no partly read table is returned.
 */
#include "data/LevelSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "data/SettingsReader.h"
#include "platform/shim/FloatToChars.h"

namespace Data {
namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// Rows qualify when their level is not above the asked level; the last qualifying row wins.
template <typename Row>
const Row* LastQualifying(const std::vector<Row>& rows, std::uint32_t level) {
    // The scan can't stop early because rows may be unsorted: with levels 1, 5, 3 and level 6
    // asked, the row for 3 wins. Widening both sides keeps a negative row level from turning into
    // a huge unsigned number.
    const Row* found = nullptr;
    for (const Row& row : rows)
        if (static_cast<std::int64_t>(row.Level()) <= static_cast<std::int64_t>(level)) found = &row;
    return found;
}

// Guarantees that a lookup for level 1 or higher finds a row. Level 0 can still find none when the
// lowest row is 1.
template <typename Row>
void RequireFirstLevelRow(const SettingsNode& table, const std::vector<Row>& rows) {
    for (const Row& row : rows)
        if (row.Level() <= 1) return;
    table.Fail("no row for level 1 or lower");
}

}  // namespace

std::string GoalConfig::ToString() const {
    const std::string_view name =
        ingredient_ ? IngredientName(ingredient_->IngredientType()) : IngredientName(IngredientType::None);
    // Shortest round-trip digits, in plain decimals ("0.0001", not "1e-04"); only magnitudes
    // below 1e-4 take the exponent form, as "1E-05".
    const bool tiny = persent_ != 0.f && std::fabs(persent_) < 1e-4f;
    // Room for the longest fixed form of a finite float, 39 digits and a sign.
    char number[48];
    const auto result = Shim::ToChars(number, number + sizeof number, persent_,
                                      tiny ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(number, result.ptr);
    // Done before the name is joined on, so an "e" in the ingredient's name stays as it is.
    if (tiny) std::replace(text.begin(), text.end(), 'e', 'E');
    return std::string(name) + " - " + text;
}

// ---- LevelSettings ----

std::shared_ptr<LevelSettings> LevelSettings::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<LevelSettings> LevelSettings::FromJson(const SettingsNode& root) {
    const SettingsNode table = root["_levelSettings"];
    std::vector<LevelSetting> rows;
    for (const SettingsNode& e : table.Elements()) {
        const int level = static_cast<int>(e["_level"].Integer(kIntMin, kIntMax));
        const SettingsNode probabilityNode = e["_probability"];
        std::vector<float> probability = probabilityNode.FloatArray(0.f, MAX_LEVEL_PROBABILITY);
        // Fetched as nodes so that a failure names the exact entry, not just the array.
        const auto elements = probabilityNode.Elements();
        for (std::size_t i = 0; i < probability.size(); ++i) {
            // Starting from 0 makes the first entry strictly positive, so every layer has some
            // thickness. For 0.35, 0.35 the second entry fails, since 0.35 is not above 0.35.
            const float previous = i == 0 ? 0.f : probability[i - 1];
            if (!(probability[i] > previous))
                elements[i].Fail("fill levels must rise from layer to layer (and start above 0)");
        }
        if (probability.size() > static_cast<std::size_t>(MAX_INGREDIENT_PER_LEVEL))
            probabilityNode.Fail("a goal has at most " + std::to_string(MAX_INGREDIENT_PER_LEVEL) +
                                 " layers");
        // Both counts are read and checked even for a row with a fixed goal, where they don't set
        // the number of layers.
        const SettingsNode minNode = e["_minIngredientCount"];
        const int minCount =
            static_cast<int>(minNode.Integer(MIN_INGREDIENT_PER_LEVEL, MAX_INGREDIENT_PER_LEVEL));
        const SettingsNode maxNode = e["_maxIngredientCount"];
        // The range check caps the value at 5, so narrowing to eight bits loses nothing.
        const auto maxCount =
            static_cast<std::uint8_t>(maxNode.Integer(MIN_INGREDIENT_PER_LEVEL, MAX_INGREDIENT_PER_LEVEL));
        if (minCount > maxCount) minNode.Fail("is above _maxIngredientCount");
        // The goal generator refuses a third goal in a row of one size (every replay of a failed
        // level draws again), so a random row needs two sizes to choose from.
        if (probability.empty() && minCount == maxCount)
            maxNode.Fail(
                "equals _minIngredientCount (" + std::to_string(minCount) +
                "): a random goal needs two sizes, since the same size is refused after two in a row; "
                "widen the range or give a fixed _probability");
        // The vector is moved out here, so any check that looks at probability has to come before
        // this line.
        rows.emplace_back(level, std::move(probability), minCount, maxCount);
    }
    RequireFirstLevelRow(table, rows);
    return std::make_shared<LevelSettings>(std::move(rows));
}

const LevelSetting* LevelSettings::operator[](std::uint32_t level) const {
    return LastQualifying(rows_, level);
}

// ---- MatchSettings ----

std::shared_ptr<MatchSettings> MatchSettings::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<MatchSettings> MatchSettings::FromJson(const SettingsNode& root) {
    const SettingsNode table = root["_levelSettings"];
    // Inside this class's scope LevelSetting means the nested MatchSettings::LevelSetting, a level
    // with its threshold, not the row type used by LevelSettings.
    std::vector<LevelSetting> rows;
    for (const SettingsNode& e : table.Elements())
        rows.emplace_back(static_cast<int>(e["_level"].Integer(kIntMin, kIntMax)),
                          e["_match"].Float(0.f, 1.f));
    RequireFirstLevelRow(table, rows);
    return std::make_shared<MatchSettings>(std::move(rows));
}

// Returns the threshold by value, so unlike the row pointer from LevelSettings it doesn't depend
// on this object staying alive.
std::optional<float> MatchSettings::operator[](std::uint32_t level) const {
    if (const LevelSetting* row = LastQualifying(rows_, level)) return row->Match();
    return std::nullopt;
}

}  // namespace Data
