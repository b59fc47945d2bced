// The juice picture as a real level is poured: the glass repaints only the rows a landed drop
// changed, and the shared poured picture likewise. Frame by frame both must be texel for texel what
// painting the whole picture from the poured layers gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/GoalTextureStorage.h"
#include "data/ViewExtensions.h"
#include "support/GlassPlayer.h"

namespace {

// A picture's size and pixels, hashed (FNV-1a) so a level's frames can be kept.
std::uint64_t PictureHash(const Engine::TexturePtr& texture) {
    if (!texture) return 0;
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(texture->Width()));
    mix(static_cast<std::uint64_t>(texture->Height()));
    for (const Engine::Color32& c : texture->Pixels())
        mix(static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
            static_cast<std::uint64_t>(c.b) << 16 | static_cast<std::uint64_t>(c.a) << 24);
    return h;
}

struct Shown {
    std::uint64_t juice = 0;   // the glass's picture
    std::uint64_t poured = 0;  // the shared poured picture the result windows read
    bool operator==(const Shown&) const = default;
};

class JuicePicture : public TestSupport::GlassPlayer, public ::testing::WithParamInterface<int> {
  protected:
    JuicePicture() { setup = TestSupport::GameSetup().Seed(3); }
    // Plays the level as a player pours it and returns what was shown after every frame. With
    // `repaintInFull`, every picture the glass paints is replaced by the whole picture painted
    // afresh from the poured layers and cut by the glass's mask in one pass, and the shared picture
    // is marked as changed after every frame, so that it too is painted whole.
    std::vector<Shown> Play(bool repaintInFull) {
        std::vector<Shown> frames;
        Start(static_cast<std::uint16_t>(GetParam()));
        if (HasFatalFailure()) return frames;
        auto storage = context->GetInjector().Get<Data::GoalTextureStorage>();
        std::uint64_t painted = glass->Juice()->texture->Version();
        auto frame = [&] {
            Frame();
            const Engine::TexturePtr& juice = glass->Juice()->texture;
            if (repaintInFull && juice->Version() != painted) {
                const auto [w, h] = glass->JuiceResolution({100, 100});
                Data::ViewExtensions::Get(w, h)->Apply();
                glass->UpdateJuice(Data::ViewExtensions::Generate(tracker->ProgressConfigs(), w, h));
            }
            painted = glass->Juice()->texture->Version();
            frames.push_back({PictureHash(glass->Juice()->texture), PictureHash(storage->ProgressTexture)});
            if (repaintInFull && storage->ProgressTexture) storage->ProgressTexture->Apply();
        };
        const auto goals = tracker->GoalConfigs();
        const int limit = 60 * 30;
        for (size_t i = 0; i < goals.size() && !result; ++i) {
            Select(goals[i].Ingredient()->IngredientType());
            Press();
            for (int n = 0; !result && tracker->CurrentPercent() < goals[i].Persent() && n < limit; ++n)
                frame();
            Release();
            for (int n = 0; n < 20; ++n) frame();  // a human moment; the drops in the air land
        }
        // The glass filled to the brim if the layers did not end the level.
        if (!result) Press();
        for (int n = 0; !result && n < limit; ++n) frame();
        for (int n = 0; DropsInAir() > 0 && n < limit; ++n) frame();
        EXPECT_TRUE(result) << "the level ended";
        return frames;
    }
};

TEST_P(JuicePicture, RowByRowPaintingShowsWhatAWholePaintingShows) {
    const std::vector<Shown> rows = Play(false);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Shown> whole = Play(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(rows.size(), whole.size()) << "the same level, played the same way";
    size_t pictures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].juice, whole[i].juice) << "glass picture, frame " << i;
        ASSERT_EQ(rows[i].poured, whole[i].poured) << "shared poured picture, frame " << i;
        if (i == 0 || rows[i].juice != rows[i - 1].juice) ++pictures;
    }
    // Hundreds of pictures: the surface rose drop by drop, through every layer of the goal.
    EXPECT_GT(pictures, 150u);
}

// The glass's mask is worked out once and kept for the next level's glass while that glass is the
// same. A glass whose mask lies elsewhere must get its own: each picture equals the one its glass
// showed when it was the first glass of the run.
class JuiceMaskReuse : public TestSupport::GlassPlayer {
  protected:
    JuiceMaskReuse() { setup = TestSupport::GameSetup().Seed(3); }
    // The alpha of the bottom rows of level 1 poured to a fifth, with the glass's mask moved right
    // by `shift` canvas units. The first call opens the game; later ones load the game scene again
    // in the same game, as the next level is loaded.
    std::uint64_t PouredPicture(float shift) {
        if (!game) {
            Start(1);
            if (HasFatalFailure()) return 0;
        } else {
            game->Runtime().LoadSceneNow(App::Game::GAME_SCENE);
            context = game->Context();
            EXPECT_TRUE(context);
            if (!context) return 0;
            tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
            glass = game->Runtime()
                        .ActiveScene()
                        ->Root()
                        .GetComponentInChildren<DefaultNamespace::SmoothieView>();
            presses = 0;
            context->Dispatcher().AddObserver([this](const Core::EventRecord& r) {
                if (r.type == Data::GameEvent::SmoothieClick) ++presses;
            });
        }
        auto* mask = game->Runtime().ActiveScene()->Find("GameRoot/Glass/JuiceMask");
        EXPECT_TRUE(mask) << "the glass has a juice mask";
        if (!mask || !glass) return 0;
        mask->rect.anchoredPosition.x += shift;
        Select(tracker->GoalConfigs().front().Ingredient()->IngredientType());
        Press();
        for (int n = 0; tracker->CurrentPercent() < 0.2f && n < 60 * 10; ++n) Frame();
        EXPECT_GE(tracker->CurrentPercent(), 0.2f);
        // The bottom rows are juice by now: their alpha is the mask's over them.
        const Engine::Texture& juice = *glass->Juice()->texture;
        std::uint64_t alpha = 1469598103934665603ull;
        for (int y = 0; y < juice.Height() / 8; ++y)
            for (int x = 0; x < juice.Width(); ++x) {
                alpha ^= juice.GetPixel32(x, y).a;
                alpha *= 1099511628211ull;
            }
        Release();
        return alpha;
    }
};

TEST_F(JuiceMaskReuse, AGlassWithItsMaskElsewhereIsCutByItsOwnMask) {
    const std::uint64_t inPlace = PouredPicture(0.f);
    const std::uint64_t moved = PouredPicture(40.f);
    EXPECT_NE(moved, inPlace) << "the moved mask cuts the juice elsewhere";
    EXPECT_EQ(PouredPicture(0.f), inPlace) << "the glass in place again";
    EXPECT_EQ(PouredPicture(0.f), inPlace) << "and once more";
    EXPECT_EQ(PouredPicture(40.f), moved) << "the moved glass again";
}

// Level 3: three fixed layers; level 20: a random goal of three or four.
INSTANTIATE_TEST_SUITE_P(Game, JuicePicture, ::testing::Values(3, 20),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

}  // namespace
