#include <gtest/gtest.h>

#include "platform/engine/EnumNames.h"

namespace {

enum class Fruit : int { Apple = 0, Kiwi = 3, Lime = -2 };
constexpr auto kFruits =
    Engine::MakeEnumNames<Fruit>({{Fruit::Apple, "Apple"}, {Fruit::Kiwi, "Kiwi"}, {Fruit::Lime, "Lime"}});
enum class Tab : int { Fruits, Berries };
constexpr auto kTabs = Engine::MakeEnumNamesInOrder<Tab>({"Fruits", "Berries"});

// Members by name and number both ways; what is not in the table has no name and is not found.
TEST(EnumNames, FindMembersByNameAndNumberAndNothingElse) {
    static_assert(kFruits.Name(Fruit::Kiwi) == "Kiwi");
    EXPECT_EQ(kFruits.Name(Fruit::Lime), "Lime");
    EXPECT_EQ(kFruits.Name(static_cast<Fruit>(1)), "");
    EXPECT_EQ(kFruits.FromName("Kiwi"), Fruit::Kiwi);
    EXPECT_EQ(kFruits.FromName("kiwi"), std::nullopt);
    EXPECT_EQ(kFruits.FromName(""), std::nullopt);
    EXPECT_EQ(kFruits.FromInt(-2), Fruit::Lime);
    EXPECT_EQ(kFruits.FromInt(1), std::nullopt);
    EXPECT_EQ(kTabs.Name(Tab::Berries), "Berries");
    EXPECT_EQ(kTabs.FromInt(1), Tab::Berries);
    EXPECT_EQ(kTabs.FromInt(2), std::nullopt);
    EXPECT_EQ(kTabs.FromName("Fruits"), Tab::Fruits);
}

}  // namespace
