// The colour aid's juice patterns: every ingredient has one of its own, each is faint (a small
// share of the texels, moved a little), and a pale juice is marked darker instead of lighter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "data/JuicePattern.h"

namespace {

using Data::IngredientType;
using Data::JuicePattern;

constexpr int TILE = 140;  // a multiple of every period

// Walks row by row, so the mark of texel (x, y) sits at index y * TILE + x and two tiles can be
// compared element by element.
std::vector<bool> Tile(IngredientType type) {
    std::vector<bool> marks;
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) marks.push_back(JuicePattern::Marks(type, x, y));
    return marks;
}

TEST(JuicePattern, EachIngredientHasItsOwnFaintPattern) {
    std::vector<std::vector<bool>> tiles;
    // None marks the end of the ingredients: the loop covers the values below it, so an ingredient
    // numbered after None would not be checked.
    for (int i = 0; i < static_cast<int>(IngredientType::None); ++i) {
        SCOPED_TRACE(::testing::Message() << "ingredient " << i);
        tiles.push_back(Tile(static_cast<IngredientType>(i)));
        int marked = 0;
        for (bool m : tiles.back()) marked += m;
        // Of 140 * 140 = 19600 texels, more than 784 and at most 9800 may be marked.
        const double share = static_cast<double>(marked) / (TILE * TILE);
        EXPECT_GT(share, 0.04) << "the pattern can be seen";
        EXPECT_LE(share, 0.5) << "the juice's own colour stays the larger part";
        for (size_t j = 0; j + 1 < tiles.size(); ++j) EXPECT_NE(tiles[j], tiles.back()) << "same as " << j;
    }
    EXPECT_EQ(Tile(IngredientType::None), std::vector<bool>(TILE * TILE, false))
        << "no ingredient, no pattern";
}

TEST(JuicePattern, AMarkedTexelMovesALittleAwayFromTheJuice) {
    struct Case {
        Engine::Color32 juice;
        bool lighter;
    };
    const Case cases[] = {{{0x6F, 0x2D, 0xA8, 255}, true},
                          {{0xFF, 0xFF, 0xBE, 255}, false},
                          {{0x26, 0x18, 0x38, 255}, true},
                          {{0xFF, 0xE5, 0x00, 200}, false}};
    for (const Case& c : cases) {
        const Engine::Color32 m = JuicePattern::Marked(c.juice);
        // The channel sum stands for brightness. The first juice gives 111 + 45 + 168 = 324 and
        // must get lighter; the second gives 255 + 255 + 190 = 700 and must get darker.
        const int before = c.juice.r + c.juice.g + c.juice.b;
        const int after = m.r + m.g + m.b;
        EXPECT_EQ(after > before, c.lighter);
        // Three channels, each allowed to move by STRENGTH.
        EXPECT_LE(std::abs(after - before), 3 * JuicePattern::STRENGTH) << "faint";
        EXPECT_GE(std::abs(after - before), 30) << "but there";
        // The last case has alpha 200, which shows that alpha is carried over and not reset to
        // 255.
        EXPECT_EQ(m.a, c.juice.a);
    }
}

}  // namespace
