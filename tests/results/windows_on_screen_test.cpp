// The result windows as a player sees them, photographed headless: the poured smoothie shows in
// its glass while the counter runs, the won level's coins and the fail window's way on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Renderer.h"
#include "platform/engine/Texture.h"
#include "support/BuildPaths.h"
#include "support/ResultWindowsFixture.h"

namespace {

namespace fs = std::filesystem;
using Data::GameEvent;

class WindowsOnScreen : public TestSupport::ResultWindowsFixture {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(backend.Init(error)) << error;
        folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
        fs::create_directories(folder);
    }
    Engine::TexturePtr Shot(const std::string& name) {
        const std::string path = (folder / (name + ".png")).string();
        EXPECT_TRUE(backend.Screenshot(game->Runtime(), path));
        return Engine::LoadPng(path);
    }
    // Pixels within `tolerance` of `colour` around an object's centre (a box of its size, canvas units).
    static int PixelsLike(const Engine::Texture& shot, const Engine::GameObject& o, Engine::Color32 colour,
                          int tolerance = 40) {
        const auto viewport = Engine::CanvasViewport::Fit(shot.Width(), shot.Height());
        const Engine::Vec2 c = o.WorldPosition();
        const Engine::Vec2 half = o.Size() * 0.5f;
        const Engine::Vec2 a = viewport.ToOutput({c.x - half.x, c.y + half.y});
        const Engine::Vec2 b = viewport.ToOutput({c.x + half.x, c.y - half.y});
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
                const Engine::Color32 p = shot.GetPixel32(x, shot.Height() - 1 - y);
                if (std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) <
                    tolerance)
                    ++n;
            }
        return n;
    }

    // A button's white label as drawn: how far the middle of its ink lies from the button's middle,
    // and the room the ink leaves to the button's left and right edges (output pixels). Only the
    // band of the label's own rectangle is read, so the button's highlight does not count.
    struct Ink {
        int pixels = 0;
        float offCentre = 0.f;
        int leftRoom = 0, rightRoom = 0;
    };
    static Ink LabelInk(const Engine::Texture& shot, const Engine::GameObject& button) {
        const Engine::GameObject& label = *button.Child(0);
        const auto viewport = Engine::CanvasViewport::Fit(shot.Width(), shot.Height());
        const Engine::Vec2 c = button.WorldPosition();
        const Engine::Vec2 half = button.Size() * 0.5f;
        const Engine::Vec2 l = label.WorldPosition();
        const float band = label.Size().y * 0.35f;
        const Engine::Vec2 a = viewport.ToOutput({c.x - half.x, l.y + band});
        const Engine::Vec2 b = viewport.ToOutput({c.x + half.x, l.y - band});
        Ink ink;
        int minX = shot.Width(), maxX = -1;
        double sumX = 0.0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
                const Engine::Color32 p = shot.GetPixel32(x, shot.Height() - 1 - y);
                if (p.r < 245 || p.g < 245 || p.b < 245) continue;
                ++ink.pixels;
                sumX += x;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        if (ink.pixels == 0) return ink;
        ink.offCentre = static_cast<float>(sumX / ink.pixels) - viewport.ToOutput(c).x;
        ink.leftRoom = minX - static_cast<int>(a.x);
        ink.rightRoom = static_cast<int>(b.x) - maxX;
        return ink;
    }
    static void ExpectCentred(const Engine::Texture& shot, const Engine::GameObject& button) {
        SCOPED_TRACE(button.Path());
        const Ink ink = LabelInk(shot, button);
        EXPECT_GT(ink.pixels, 500) << "the label is drawn";
        // A word's ink centre sits within a few pixels of its box's centre (letters differ in width).
        EXPECT_LT(std::abs(ink.offCentre), 8.f) << "the label sits in the middle of its button";
        EXPECT_GE(ink.leftRoom, 24);
        EXPECT_GE(ink.rightRoom, 24);
    }

    Engine::HeadlessBackend backend;
    fs::path folder;
};

TEST_F(WindowsOnScreen, TheWonLevelFillsItsGlassAndShowsItsCoins) {
    ads = Sdk::LocalAdNetworkSettings{};  // with the ad network: its banner, and a video to claim
    ASSERT_NO_FATAL_FAILURE(Start(3));
    PourGoal();
    const auto& bottom = tracker->GoalConfigs().front();
    const Engine::Color32 juice = bottom.Ingredient()->IngredientImage().JuiceColor().ToColor32();
    const Engine::GameObject& poured = complete->ProgressGlass()->Object();
    const Engine::GameObject& goal = complete->GoalGlass()->Object();

    ASSERT_TRUE(TickUntil([&] { return CountThisLevel(GameEvent::FillGlass) == 4; }, 600));
    auto filling = Shot("complete_filling");
    ASSERT_TRUE(TickUntil([&] { return CountThisLevel(GameEvent::FillGlass) == 11; }, 600));
    TickSeconds(0.2);
    auto full = Shot("complete_full");
    ASSERT_TRUE(filling && full);
    // The goal shows its bottom layer from the start; the poured glass gains it as it fills.
    const int goalBottom = PixelsLike(*full, goal, juice);
    EXPECT_GT(goalBottom, 2000);
    EXPECT_LT(PixelsLike(*filling, poured, juice), PixelsLike(*full, poured, juice));
    EXPECT_GT(PixelsLike(*full, poured, juice), goalBottom / 2);
    EXPECT_EQ(complete->Counter()->text, "MATCH 100%");
    ExpectCentred(*full, complete->NextButton()->Object());

    ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
    TickSeconds(1.0);
    auto won = Shot("win");
    ASSERT_TRUE(won);
    EXPECT_GT(PixelsLike(*won, win->ProgressGlass()->Object(), juice), goalBottom / 2);
    EXPECT_EQ(win->Counter()->text, "100 COINS");
    EXPECT_TRUE(win->ClaimButton()->interactable) << "a video is ready";
    ExpectCentred(*won, win->ContinueButton()->Object());
}

TEST_F(WindowsOnScreen, TheFailWindowOffersContinue) {
    ASSERT_NO_FATAL_FAILURE(Start(2));
    PourWrong();
    ASSERT_TRUE(TickUntil([&] { return CountThisLevel(GameEvent::FillGlass) == 11; }, 600));
    Shot("complete_failed");
    ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
    TickSeconds(0.5);
    auto shot = Shot("fail");
    ASSERT_TRUE(shot);
    // The green Continue button is on screen where the window puts it.
    EXPECT_GT(PixelsLike(*shot, fail->ContinueButton()->Object(), Engine::Color32{0x4C, 0xC7, 0x5A, 255}, 60),
              5000);
    ExpectCentred(*shot, fail->ContinueButton()->Object());
}

}  // namespace
