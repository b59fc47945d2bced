/*
 * Translates ingredients and tabs between enum values, names and integers through two name tables
 * built at compile time. Each lookup by name or integer returns an optional, so a caller has to
 * deal with input that matches no entry.
 */
#include "core/events/Identifiers.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/engine/EnumNames.h"

namespace Data {
namespace {
// Names are matched to enumerators by position, so a new or moved ingredient needs the same change
// here.
constexpr auto kIngredientNames = Engine::MakeEnumNamesInOrder<IngredientType>(
    {"Lime",        "Apple",      "Banana",      "Pear",       "Peach",     "Kiwi",       "Pineapple",
     "Pomegranate", "Orange",     "Papaya",      "Petaya",     "Mango",     "Beet",       "BolgPepper",
     "Broccoli",    "Carrot",     "ChiliPepper", "Corn",       "Cucumber",  "Eggplant",   "Ginger",
     "Pumpkin",     "Radish",     "Tomato",      "Blackberry", "Blueberry", "Cloudberry", "Cranberry",
     "Feijoa",      "Gooseberry", "Grape",       "Melon",      "Raspberry", "Strawberry", "Watermelon",
     "Cherry",      "None"});
// The extra entry is None, which comes after the counted ingredients. Only the number of names is
// checked, so two swapped names would still compile.
static_assert(kIngredientNames.Entries().size() == INGREDIENT_COUNT + 1);
constexpr auto kTabNames = Engine::MakeEnumNamesInOrder<TabType>({"Fruits", "Vegetables", "Berries"});
static_assert(kTabNames.Entries().size() == TAB_COUNT);
}  // namespace

std::string_view IngredientName(IngredientType t) {
    return kIngredientNames.Name(t);
}

// Lowercases a copy, leaving the table's text as it is: "BolgPepper" gives "bolgpepper".
std::string IngredientLowerName(IngredientType t) {
    std::string s(IngredientName(t));
    // The unsigned char parameter matters because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::optional<IngredientType> IngredientFromName(std::string_view name) {
    return kIngredientNames.FromName(name);
}

std::optional<IngredientType> IngredientFromInt(std::int64_t value) {
    return kIngredientNames.FromInt(value);
}

std::string_view TabName(TabType t) {
    return kTabNames.Name(t);
}

std::optional<TabType> TabFromName(std::string_view name) {
    return kTabNames.FromName(name);
}

std::optional<TabType> TabFromInt(std::int64_t value) {
    return kTabNames.FromInt(value);
}

}  // namespace Data
