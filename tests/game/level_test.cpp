// A level played headless through the real game: the goal from the tracker, the carousel's clicks
// on the dispatcher, presses on the glass through the pointer routing, drops through real physics,
// and the result in the saved state. A second test looks at the drops in rendered frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "blending/Mark.h"
#include "blending/SmoothieView.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/StoreConfig.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "game/GameContext.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Renderer.h"
#include "platform/backend/SdlBackend.h"
#include "platform/engine/Texture.h"
#include "platform/storage/PreferenceStore.h"
#include "support/BuildPaths.h"
#include "support/GlassPlayer.h"

namespace {

namespace fs = std::filesystem;
using Data::GameEvent;

// Share of the goal that poured layers match: each goal layer in turn takes the thinner of itself
// and the next poured layer of its ingredient; layers never poured into are left out.
float MatchedShare(const std::vector<Data::GoalConfig>& poured, const std::vector<Data::GoalConfig>& goals) {
    float sum = 0.f, pouredBelow = 0.f;
    size_t k = 0;
    for (const auto& p : poured) {
        if (!(p.Persent() > 0.f)) continue;
        if (k >= goals.size()) break;
        const float thickness = p.Persent() - pouredBelow;
        pouredBelow = p.Persent();
        if (p.Ingredient()->IngredientType() != goals[k].Ingredient()->IngredientType()) continue;
        const float goalThickness = goals[k].Persent() - (k == 0 ? 0.f : goals[k - 1].Persent());
        sum += std::min(thickness, goalThickness);
        ++k;
    }
    return sum / goals.back().Persent();
}

// The player's pause between lifting the finger and picking the next ingredient.
constexpr double HUMAN_GAP = 0.5;

// The game at a later level of the run, today's reward claimed, seed 3.
class PlayedLevel : public TestSupport::GlassPlayer {
  protected:
    PlayedLevel() { setup = TestSupport::GameSetup().Seed(3); }
};

struct LevelCase {
    int level;
    size_t minLayers, maxLayers;  // goal size the level table gives
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class PlayedLevels : public PlayedLevel, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(PlayedLevels, PouringEveryLayerToItsMarkWinsAndIsSaved) {
    const LevelCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(static_cast<std::uint16_t>(c.level)));
    const auto goals = tracker->GoalConfigs();
    ASSERT_GE(goals.size(), c.minLayers);
    ASSERT_LE(goals.size(), c.maxLayers);
    const std::uint32_t coinsBefore = userData->Coins;
    const std::uint16_t levelBefore = userData->Level;
    ASSERT_NO_FATAL_FAILURE(PourGoal(HUMAN_GAP));

    const float ratio = MatchedShare(tracker->ProgressConfigs(), goals);
    const int expectedPercent = static_cast<int>(std::min(100.f, ratio * 100.f));
    EXPECT_TRUE(result->Win());
    EXPECT_EQ(result->Percent(), expectedPercent);
    EXPECT_GE(result->Percent(), 95) << "every layer was poured to its mark";
    EXPECT_EQ(tracker->ProgressConfigs().size(), goals.size()) << "one poured layer per goal layer";

    auto saved = Data::UserData::Load(game->Prefs());
    EXPECT_EQ(saved->Coins, coinsBefore + result->Percent());
    EXPECT_EQ(saved->Level, levelBefore + 1);
}

// Level 1 has one layer, 3 a fixed goal of three, 20 a random goal of three or four.
INSTANTIATE_TEST_SUITE_P(Game, PlayedLevels,
                         ::testing::Values(LevelCase{1, 1, 1}, LevelCase{3, 3, 3}, LevelCase{20, 3, 4}),
                         [](const auto& info) { return "level_" + std::to_string(info.param.level); });

// ---- The glass as the game scene dresses it ----

// Bounds of an object's rectangle on the canvas.
struct Bounds {
    float x0, y0, x1, y1;
};
Bounds WorldBounds(const Engine::GameObject& object) {
    const Engine::Rect r = object.LocalRect();
    const Engine::Affine m = object.WorldMatrix();
    Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Engine::Vec2 corner : {Engine::Vec2{r.x, r.y}, Engine::Vec2{r.x + r.w, r.y},
                                Engine::Vec2{r.x, r.y + r.h}, Engine::Vec2{r.x + r.w, r.y + r.h}}) {
        const Engine::Vec2 p = m.Apply(corner);
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    }
    return b;
}

// The store's decorations are drawn over the whole glass picture, so each must cover it exactly.
TEST_F(PlayedLevel, EveryStoreGlassDressesTheWholeGlass) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    const auto store = context->GetInjector().Get<Data::StoreConfig>();
    const Data::Config* glasses = (*store)[Data::StoreType::Glasses];
    ASSERT_TRUE(glasses);
    std::vector<std::string> ids;
    for (const auto& lot : glasses->StoreLots()) ids.push_back(lot.Id());
    ASSERT_FALSE(ids.empty());
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        ASSERT_NO_FATAL_FAILURE(Start(1, id));
        const Engine::Image* decoration = glass->Decoration();
        ASSERT_TRUE(decoration->Object().ActiveSelf());
        ASSERT_TRUE(decoration->sprite);
        const Engine::GameObject* picture = game->Runtime().ActiveScene()->Find("GameRoot/Glass/GlassFront");
        ASSERT_TRUE(picture);
        const Bounds d = WorldBounds(decoration->Object()), g = WorldBounds(*picture);
        EXPECT_NEAR(d.x0, g.x0, 0.5f);
        EXPECT_NEAR(d.y0, g.y0, 0.5f);
        EXPECT_NEAR(d.x1, g.x1, 0.5f);
        EXPECT_NEAR(d.y1, g.y1, 0.5f);
    }
}

// Level 3 is a free-hint level with a fixed goal of three layers: its marks show at once. Each
// arrow points at the glass and its label stands beside it, away from the glass.
TEST_F(PlayedLevel, GoalMarksPointAtTheGlassWithTheirLabelsBeside) {
    ASSERT_NO_FATAL_FAILURE(Start(3));
    const auto goals = tracker->GoalConfigs();
    const Engine::GameObject* container = game->Runtime().ActiveScene()->Find("GameRoot/Glass/Marks");
    ASSERT_TRUE(container);
    std::vector<const DefaultNamespace::Mark*> marks;
    for (const auto& child : container->Children())
        if (child->ActiveSelf())
            if (const auto* mark = child->GetComponent<DefaultNamespace::Mark>()) marks.push_back(mark);
    ASSERT_EQ(marks.size(), goals.size());
    const float glassX = GlassPoint().x;
    for (size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "mark " << i);
        const Engine::GameObject& arrow = marks[i]->Object();
        // The marker picture points along its own +x.
        const Engine::Rect r = arrow.LocalRect();
        const Engine::Vec2 tip = arrow.WorldMatrix().Apply({r.x + r.w, r.y + r.h * 0.5f});
        const Engine::Vec2 tail = arrow.WorldMatrix().Apply({r.x, r.y + r.h * 0.5f});
        EXPECT_LT(std::abs(tip.x - glassX), std::abs(tail.x - glassX)) << "the arrow points at the glass";
        const Bounds a = WorldBounds(arrow), label = WorldBounds(marks[i]->Ml()->Object());
        EXPECT_GE(label.x0, a.x1) << "the label stands clear of the arrow, away from the glass";
        EXPECT_EQ(marks[i]->Ml()->text, std::to_string(static_cast<int>(goals[i].Persent() * 400.f)) + " ml");
    }
}

using TestSupport::JuicePixels;

class DropsOnScreen : public PlayedLevel {
  protected:
    // Screenshots of the glass before and while it is held; the falling drops show between the
    // spawner and the (still empty) juice.
    void Check(Engine::Backend& backend, const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(Start(1));
        const fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
        fs::create_directories(folder);
        const auto& first = tracker->GoalConfigs().front();
        const Engine::Color juice = first.Ingredient()->IngredientImage().JuiceColor();
        Select(first.Ingredient()->IngredientType());
        Frames(30);

        // The inside of the glass above the juice and below the ingredient, in canvas units.
        const Engine::Vec2 centre = GlassPoint();
        const float x0 = centre.x - 230.f, x1 = centre.x + 230.f;
        const float y0 = centre.y - 200.f, y1 = centre.y + 300.f;

        const std::string before = (folder / (name + "_before.png")).string();
        ASSERT_TRUE(backend.Screenshot(game->Runtime(), before));
        Press();
        Frames(24);  // 0.4 s: a stream in the air
        const std::string held = (folder / (name + "_held.png")).string();
        ASSERT_TRUE(backend.Screenshot(game->Runtime(), held));
        // Two seconds more: the juice stands in the bottom of the glass.
        Frames(120);
        const std::string poured = (folder / (name + "_poured.png")).string();
        ASSERT_TRUE(backend.Screenshot(game->Runtime(), poured));
        Release();

        auto a = Engine::LoadPng(before);
        auto b = Engine::LoadPng(held);
        auto c = Engine::LoadPng(poured);
        ASSERT_TRUE(a && b && c);
        ASSERT_EQ(a->Width(), b->Width());
        // Pixels per canvas unit squared: counts below are in canvas units.
        const float scale = Engine::CanvasViewport::Fit(b->Width(), b->Height()).scale;
        const int minimum = static_cast<int>(200.f * scale * scale);
        const int idle = JuicePixels(*a, juice, x0, y0, x1, y1);
        const int pouring = JuicePixels(*b, juice, x0, y0, x1, y1);
        EXPECT_GT(pouring, idle + minimum)
            << "drops in " << held << ": " << pouring << " juice pixels, " << idle << " before the press";
        // A band across the bottom of the glass, just above its floor.
        const float floor = centre.y - 250.f;
        const int juiceBefore =
            JuicePixels(*a, juice, centre.x - 100.f, floor, centre.x + 100.f, floor + 40.f);
        const int juiceAfter =
            JuicePixels(*c, juice, centre.x - 100.f, floor, centre.x + 100.f, floor + 40.f);
        EXPECT_GT(juiceAfter, juiceBefore + static_cast<int>(200.f * 30.f * scale * scale))
            << "juice in " << poured;
    }
};

TEST_F(DropsOnScreen, HeadlessFrameShowsTheStream) {
    Engine::HeadlessBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Init(error)) << error;
    Check(backend, "glass_headless");
}

TEST_F(DropsOnScreen, WindowFrameShowsTheStream) {
    Engine::SdlBackend backend;
    std::string error;
    if (!backend.Init(error)) GTEST_SKIP() << "no display: " << error;
    Check(backend, "glass_window");
}

}  // namespace
