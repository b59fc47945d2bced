#include "platform/engine/Texture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/engine/Random.h"
#include "platform/engine/Sprite.h"
#include "support/EngineTestSupport.h"
#include "support/TempDir.h"

using namespace Engine;

TEST(Texture, PngRoundTripKeepsRowZeroAtTheBottom) {
    TestSupport::TempDir dir;
    Texture t(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            t.SetPixel32(x, y,
                         Color32{static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 200), 7,
                                 static_cast<std::uint8_t>(100 + x + y)});
    const std::string path = dir.File("t.png");
    ASSERT_TRUE(SavePng(t, path));

    // In the file the top row (y = 1 in memory) comes first.
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(rgba, nullptr);
    const auto* first = static_cast<const std::uint8_t*>(rgba->pixels);
    EXPECT_EQ(first[1], 200);  // green of the top row
    SDL_FreeSurface(rgba);

    auto loaded = LoadPng(path);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Width(), 3);
    ASSERT_EQ(loaded->Height(), 2);
    EXPECT_EQ(loaded->Pixels(), t.Pixels());
    EXPECT_EQ(LoadPng(dir.File("missing.png")), nullptr);
}

TEST(SpriteAtlas, LoadsAFolderAndHandsOutNamedCopies) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(SavePng(Texture(4, 2), dir.File("banana.png")));
    ASSERT_TRUE(SavePng(Texture(2, 2), dir.File("apple.png")));
    SpriteAtlas atlas("fruit");
    ASSERT_TRUE(atlas.LoadFolder(dir.Path()));
    EXPECT_FALSE(SpriteAtlas().LoadFolder(dir.File("nope")));
    ASSERT_EQ(atlas.SpriteCount(), 2u);
    auto banana = atlas.GetSprite("banana");
    ASSERT_NE(banana, nullptr);
    EXPECT_EQ(banana->name, "banana(Clone)");
    EXPECT_FLOAT_EQ(banana->rect.w, 4.f);
    EXPECT_EQ(atlas.GetSprite("banana(Clone)"), nullptr);
    banana->name = "changed";
    EXPECT_EQ(atlas.GetSprite("banana")->name, "banana(Clone)");  // copies do not touch the atlas
    auto all = atlas.GetSprites();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, "apple(Clone)");
    EXPECT_EQ(all[1]->name, "banana(Clone)");
}

TEST(Random, ASeedRepeatsTheStreamAndRangesKeepTheirBounds) {
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) v.push_back(Random::Value());
        return v;
    };
    Random::Seed(1234);
    const auto a = draw();
    Random::Seed(1234);
    EXPECT_EQ(draw(), a);
    Random::Seed(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int n = Random::Range(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LT(n, 3);
        seen.insert(n);
        const float x = Random::Range(5.f, 6.f);
        ASSERT_GE(x, 5.f);
        ASSERT_LE(x, 6.f);
        float cx, cy;
        Random::InsideUnitCircle(cx, cy);
        ASSERT_LE(cx * cx + cy * cy, 1.f);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
}

TEST(Log, SinksGetEveryLineWithItsLevel) {
    EngineTest::LogCapture log;
    Log::Info("hello");
    Log::Error("broken");
    EXPECT_EQ(log.infos, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(log.errors, (std::vector<std::string>{"broken"}));
}
