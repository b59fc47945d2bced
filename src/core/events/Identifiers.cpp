/*
 * Converts ingredient and tab identifiers to names and back, using arrays indexed by the enum
 * value. Unlike a table of pairs, this relies on both enums running from 0 without gaps and on the
 * names standing in the same order. Values outside the range give an empty name or nullopt instead
 * of reading past an array.
 */
#include "core/events/Identifiers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Data {
namespace {
// The position is the enum value: index 13 is BolgPepper and the extra last slot, 36, is None. A
// name put in the wrong place shifts every identifier after it.
constexpr std::array<std::string_view, INGREDIENT_COUNT + 1> kIngredientNames = {
    "Lime",        "Apple",      "Banana",      "Pear",       "Peach",     "Kiwi",       "Pineapple",
    "Pomegranate", "Orange",     "Papaya",      "Petaya",     "Mango",     "Beet",       "BolgPepper",
    "Broccoli",    "Carrot",     "ChiliPepper", "Corn",       "Cucumber",  "Eggplant",   "Ginger",
    "Pumpkin",     "Radish",     "Tomato",      "Blackberry", "Blueberry", "Cloudberry", "Cranberry",
    "Feijoa",      "Gooseberry", "Grape",       "Melon",      "Raspberry", "Strawberry", "Watermelon",
    "Cherry",      "None"};
constexpr std::array<std::string_view, TAB_COUNT> kTabNames = {"Fruits", "Vegetables", "Berries"};
}  // namespace

std::string_view IngredientName(IngredientType t) {
    const auto i = static_cast<std::int64_t>(t);
    return i >= 0 && i < static_cast<std::int64_t>(kIngredientNames.size()) ? kIngredientNames[i] : "";
}

// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string IngredientLowerName(IngredientType t) {
    std::string s(IngredientName(t));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// "None" is in the table too, so it gives IngredientType::None, while an unknown name gives
// nullopt.
std::optional<IngredientType> IngredientFromName(std::string_view name) {
    for (size_t i = 0; i < kIngredientNames.size(); ++i)
        if (kIngredientNames[i] == name) return static_cast<IngredientType>(i);
    return std::nullopt;
}

// The upper bound is inclusive, so 36 is accepted as None and 37 is refused.
std::optional<IngredientType> IngredientFromInt(std::int64_t value) {
    if (value < 0 || value > static_cast<std::int64_t>(IngredientType::None)) return std::nullopt;
    return static_cast<IngredientType>(value);
}

std::string_view TabName(TabType t) {
    const auto i = static_cast<std::int64_t>(t);
    return i >= 0 && i < TAB_COUNT ? kTabNames[i] : "";
}

std::optional<TabType> TabFromName(std::string_view name) {
    for (size_t i = 0; i < kTabNames.size(); ++i)
        if (kTabNames[i] == name) return static_cast<TabType>(i);
    return std::nullopt;
}

// There is no None tab, so the bound is exclusive: 2 gives Berries and 3 gives nullopt.
std::optional<TabType> TabFromInt(std::int64_t value) {
    if (value < 0 || value >= TAB_COUNT) return std::nullopt;
    return static_cast<TabType>(value);
}

}  // namespace Data
