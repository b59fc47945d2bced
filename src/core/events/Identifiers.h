/*
 * Defines the ingredient and tab identifiers, their counts and the conversions to and from names
 * and numbers. Both enums are contiguous from 0, which lets the conversions use a value directly
 * as an array index.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Data {

// Ingredient identifiers; the member names are data keys (lower-cased: icon and frame-set names).
enum class IngredientType : std::int32_t {
    Lime = 0,
    Apple = 1,
    Banana = 2,
    Pear = 3,
    Peach = 4,
    Kiwi = 5,
    Pineapple = 6,
    Pomegranate = 7,
    Orange = 8,
    Papaya = 9,
    Petaya = 10,
    Mango = 11,
    Beet = 12,
    BolgPepper = 13,
    Broccoli = 14,
    Carrot = 15,
    ChiliPepper = 16,
    Corn = 17,
    Cucumber = 18,
    Eggplant = 19,
    Ginger = 20,
    Pumpkin = 21,
    Radish = 22,
    Tomato = 23,
    Blackberry = 24,
    Blueberry = 25,
    Cloudberry = 26,
    Cranberry = 27,
    Feijoa = 28,
    Gooseberry = 29,
    Grape = 30,
    Melon = 31,
    Raspberry = 32,
    Strawberry = 33,
    Watermelon = 34,
    Cherry = 35,
    None = 36,
};
// Leaves out None, whose value equals this count, so a loop below it visits real ingredients only.
// A new ingredient has to move None, this count and the name table together.
inline constexpr int INGREDIENT_COUNT = 36;

enum class TabType : std::int32_t { Fruits = 0, Vegetables = 1, Berries = 2 };
// TabFromInt uses this as its exclusive upper limit.
inline constexpr int TAB_COUNT = 3;

std::string_view IngredientName(IngredientType t);  // "BolgPepper"; "" when not a member
std::string IngredientLowerName(IngredientType t);  // "bolgpepper"
std::optional<IngredientType> IngredientFromName(std::string_view name);
// None is a valid result here, distinct from nullopt for a number outside 0 to 36.
std::optional<IngredientType> IngredientFromInt(std::int64_t value);

std::string_view TabName(TabType t);  // "Fruits"; "" when not a member
std::optional<TabType> TabFromName(std::string_view name);
std::optional<TabType> TabFromInt(std::int64_t value);

}  // namespace Data
