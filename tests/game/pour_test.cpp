// Real levels poured as a player pours them: hold the glass, lift the finger when the juice shown
// in the glass reaches the layer's mark, wait a human moment, pick the next ingredient. Played on
// a 60 Hz and a 144 Hz display, every layer must end close to its mark, and the glass must fill in
// the same simulated time on both.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/engine/Texture.h"
#include "support/BuildPaths.h"
#include "support/GlassPlayer.h"

namespace {

using TestSupport::JuicePixels;

// Two per cent of the glass: a little under five drops.
constexpr float LAYER_TOLERANCE = 0.02f;

struct PourCase {
    int level;
    double gap;  // seconds between lifting the finger and picking the next ingredient
};
void PrintTo(const PourCase& c, std::ostream* os) {
    *os << "level " << c.level << ", gap " << c.gap << " s";
}

// What one played level left behind.
struct Played {
    std::vector<float> marks;   // the goal layers' tops
    std::vector<float> poured;  // the poured layers' tops once every drop has landed
    double seconds = 0.0;       // game time from the first press to the level's end
    std::uint32_t drops = 0;    // drops counted into the juice
    bool win = false;
};

class Pour : public TestSupport::GlassPlayer, public ::testing::WithParamInterface<PourCase> {
  protected:
    Pour() { setup = TestSupport::GameSetup().Seed(3); }
    Played Play(double displayRate) {
        setup.frame = 1.0 / displayRate;
        Played out;
        Start(static_cast<std::uint16_t>(GetParam().level));
        if (HasFatalFailure()) return out;
        const auto goals = tracker->GoalConfigs();
        const auto* mediator = Mediator();
        const int limit = static_cast<int>(30 * Rate());
        double pressedAt = -1.0;
        for (size_t i = 0; i < goals.size() && !result; ++i) {
            out.marks.push_back(goals[i].Persent());
            if (i > 0) Wait(GetParam().gap);
            Select(goals[i].Ingredient()->IngredientType());
            Press();
            if (pressedAt < 0.0) pressedAt = game->Runtime().Time().GameTime();
            int frames = 0;
            while (!result && tracker->CurrentPercent() < goals[i].Persent() && frames++ < limit) Frame();
            EXPECT_LT(frames, limit) << "layer " << i << " never reached its mark";
            Release();
        }
        // A match a little short of complete (a drop over a mark costs the next layer) with room left
        // in the glass: the level goes on, so the player tops the glass up with the last ingredient,
        // as a person does. The layers are measured once the drops in the air have landed, before that.
        if (!result) {
            for (int frames = 0; DropsInAir() > 0 && frames < limit; ++frames) Frame();
            for (const auto& layer : tracker->ProgressConfigs()) out.poured.push_back(layer.Persent());
            Wait(GetParam().gap);
            Press();
            for (int frames = 0; !result && frames < limit; ++frames) Frame();
            Release();
        }
        // Everything still in the air lands; the juice shown at the end stays as it is.
        const float shownAtEnd = tracker->CurrentPercent();
        const float surfaceAtEnd = glass->Destroyer()->Object().rect.anchoredPosition.y;
        for (int frames = 0; DropsInAir() > 0 && frames < limit; ++frames) Frame();
        EXPECT_EQ(DropsInAir(), 0u);
        EXPECT_EQ(mediator->AllDestroyed(), mediator->Spawned()) << "every drop landed";
        if (result) {
            EXPECT_EQ(tracker->CurrentPercent(), shownAtEnd) << "the juice shown at the end stays";
            EXPECT_EQ(glass->Destroyer()->Object().rect.anchoredPosition.y, surfaceAtEnd)
                << "drops after the end vanish at the juice shown, not above it";
        }
        if (out.poured.empty())
            for (const auto& layer : tracker->ProgressConfigs()) out.poured.push_back(layer.Persent());
        out.seconds = endedAt - pressedAt;
        out.drops = mediator->Destroyed();
        out.win = result && result->Win();
        EXPECT_TRUE(result) << "the level ended";
        return out;
    }

    const DefaultNamespace::SmoothieMediator* Mediator() const {
        return dynamic_cast<const DefaultNamespace::SmoothieMediator*>(context->MediatorOfView(*glass));
    }
};

TEST_P(Pour, EveryLayerEndsAtItsMarkOnEveryDisplay) {
    std::vector<Played> runs;
    for (double displayRate : {60.0, 144.0}) {
        SCOPED_TRACE(::testing::Message() << displayRate << " Hz");
        runs.push_back(Play(displayRate));
        ASSERT_FALSE(HasFatalFailure());
        const Played& p = runs.back();
        for (size_t i = 0; i < p.marks.size(); ++i)
            EXPECT_NEAR(p.poured[i], p.marks[i], LAYER_TOLERANCE) << "layer " << i;
        EXPECT_TRUE(p.win);
    }
    // The display draws more frames; the simulation runs the same steps.
    EXPECT_NEAR(runs[0].seconds, runs[1].seconds, 1e-6);
    EXPECT_EQ(runs[0].drops, runs[1].drops);
    EXPECT_EQ(runs[0].poured, runs[1].poured);
}

// Level 1 is one layer to the brim, 2 and 3 fixed goals of two and three, 20 and 60 random goals
// (three layers each with the fixture's seed).
INSTANTIATE_TEST_SUITE_P(Game, Pour,
                         ::testing::Values(PourCase{1, 0.5}, PourCase{2, 0.25}, PourCase{2, 0.75},
                                           PourCase{3, 0.25}, PourCase{3, 0.5}, PourCase{3, 0.75},
                                           PourCase{20, 0.25}, PourCase{20, 0.5}, PourCase{20, 0.75},
                                           PourCase{60, 0.25}, PourCase{60, 0.5}, PourCase{60, 0.75}),
                         [](const auto& info) {
                             return "level_" + std::to_string(info.param.level) + "_gap_" +
                                    std::to_string(static_cast<int>(info.param.gap * 100)) + "cs";
                         });

// A full glass of one layer keeps the stream's counts and times: 224 counted drops, 20 in the
// first second of the press, 30 in the second, 60 a second after that, and a short flight.
TEST_F(Pour, FullGlassTakesItsDropsAndSeconds) {
    setup.frame = 1.0 / 60.0;
    ASSERT_NO_FATAL_FAILURE(Start(1));
    const auto& goal = tracker->GoalConfigs().front();
    Select(goal.Ingredient()->IngredientType());
    Press();
    const double pressedAt = game->Runtime().Time().GameTime();
    for (int frames = 0; !result && frames < 60 * 30; ++frames) Frame();
    ASSERT_TRUE(result);
    EXPECT_EQ(Mediator()->Destroyed(), 224u);
    const double seconds = endedAt - pressedAt;
    EXPECT_GT(seconds, 2.0 + 174.0 / 60.0) << "no faster than the stream can pour 224 drops";
    EXPECT_LT(seconds, 2.0 + 174.0 / 60.0 + 0.25) << "a quarter of a second of flight at most";
}

// What the player sees: the juice in the glass stands at the mark when the finger lifts, and the
// drops that were in the air leave it there; the juice fills the glass's tapered shape. The two
// frames are kept as screenshots.
TEST_F(Pour, ScreenShowsTheJuiceStopAtTheMarkInTheGlassShape) {
    namespace fs = std::filesystem;
    setup.frame = 1.0 / 60.0;
    ASSERT_NO_FATAL_FAILURE(Start(3));
    Engine::HeadlessBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Init(error)) << error;
    const fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
    fs::create_directories(folder);

    const auto& layer = tracker->GoalConfigs().front();
    const Engine::Color juice = layer.Ingredient()->IngredientImage().JuiceColor();
    Select(layer.Ingredient()->IngredientType());
    Press();
    while (!result && tracker->CurrentPercent() < layer.Persent()) Frame();
    const float pouredAtRelease = tracker->CurrentPercent();
    const std::string atMark = (folder / "pour_at_mark.png").string();
    ASSERT_TRUE(backend.Screenshot(game->Runtime(), atMark));
    Release();
    Wait(0.5);
    const float poured = tracker->CurrentPercent();
    const std::string landed = (folder / "pour_landed.png").string();
    ASSERT_TRUE(backend.Screenshot(game->Runtime(), landed));
    auto before = Engine::LoadPng(atMark);
    auto after = Engine::LoadPng(landed);
    ASSERT_TRUE(before && after);

    // The juice area's foot and height on the canvas; the marks' level across it.
    const auto* area = game->Runtime().ActiveScene()->Find("GameRoot/Glass/JuiceArea");
    ASSERT_TRUE(area);
    const Engine::Rect r = area->LocalRect();
    const Engine::Vec2 foot = area->WorldMatrix().Apply({r.x + r.w * 0.5f, r.y});
    const float height = r.h;
    auto juiceTop = [&](const Engine::Texture& shot) {
        // Up a column clear of the falling drops and the glass's highlights, one unit at a time.
        float top = 0.f;
        for (float y = 5.f; y < height; y += 1.f) {
            if (JuicePixels(shot, juice, foot.x + 99.f, foot.y + y, foot.x + 101.f, foot.y + y + 1.f) == 0)
                break;
            top = y + 1.f;
        }
        return top / height;
    };
    // The picture shows the juice poured, to a texel; the drops in the air add under 2%.
    EXPECT_NEAR(juiceTop(*before), pouredAtRelease, 0.01f) << atMark;
    EXPECT_NEAR(juiceTop(*after), poured, 0.01f) << landed;
    EXPECT_NEAR(poured, layer.Persent(), LAYER_TOLERANCE);

    // The glass is narrower at its foot than at the juice's top: the juice follows its walls.
    auto juiceAt = [&](const Engine::Texture& shot, float x, float y) {
        return JuicePixels(shot, juice, foot.x + x - 1.f, foot.y + y - 1.f, foot.x + x + 1.f,
                           foot.y + y + 1.f) > 0;
    };
    EXPECT_TRUE(juiceAt(*after, 120.f, 15.f)) << "juice near the foot";
    EXPECT_FALSE(juiceAt(*after, 134.f, 15.f)) << "no juice outside the glass at its foot";
    EXPECT_FALSE(juiceAt(*after, -134.f, 15.f)) << "no juice outside the glass at its foot";
}

// Level 3 as the browser run played it: the straw glass bought and put on, the pear layer let go
// well short of its mark, then the banana held. On a 60 Hz display and on a slow page whose frames
// run 2 to 5 steps each, the banana pours as fast as level 1's first layer does on the same frames,
// and every drop lands in the juice (none stays on the straw or leaks at the rim).
struct SlowFrames {
    const char* name;
    int minSteps, maxSteps;  // fixed steps a drawn frame holds
};
void PrintTo(const SlowFrames& c, std::ostream* os) {
    *os << c.name;
}

class ShortLayerThenStraw : public TestSupport::GlassPlayer,
                            public ::testing::WithParamInterface<SlowFrames> {
  protected:
    ShortLayerThenStraw() {
        setup = TestSupport::GameSetup().Seed(13).Saved(
            [](Data::UserData& u) { u.boughtItems.push_back("glass_straw"); });
    }
    // A drawn frame of a random whole number of steps and a little jitter, like the page's.
    void SlowFrame() {
        std::uniform_int_distribution<int> steps(GetParam().minSteps, GetParam().maxSteps);
        std::uniform_real_distribution<double> jitter(0.0, 0.4);
        play->setup.frame = (steps(rng_) + jitter(rng_)) * Engine::FIXED_STEP;
        Frame();
    }
    // Holds the glass for `seconds` (or until `stop` is poured), lets go; what was poured meanwhile.
    float HoldFor(double seconds, float stop = 2.f) {
        Press();
        const float from = tracker->CurrentPercent();
        const double until = game->Runtime().Time().GameTime() + seconds;
        while (!result && tracker->CurrentPercent() < stop && game->Runtime().Time().GameTime() < until)
            SlowFrame();
        const float poured = tracker->CurrentPercent() - from;
        Release();
        return poured;
    }
    void Settle() {
        const double until = game->Runtime().Time().GameTime() + 1.0;
        while (game->Runtime().Time().GameTime() < until) SlowFrame();
    }
    const DefaultNamespace::SmoothieMediator* Mediator() const {
        return dynamic_cast<const DefaultNamespace::SmoothieMediator*>(context->MediatorOfView(*glass));
    }
    std::mt19937 rng_{5};
};

TEST_P(ShortLayerThenStraw, SecondLayerPoursAsFastAsTheFirstLevel) {
    constexpr double HOLD = 2.5;
    ASSERT_NO_FATAL_FAILURE(Start(1, "glass_straw"));
    Select(tracker->GoalConfigs().front().Ingredient()->IngredientType());
    const float firstLevel = HoldFor(HOLD);

    ASSERT_NO_FATAL_FAILURE(Start(3, "glass_straw"));
    ASSERT_TRUE(glass->Decoration()->Object().ActiveSelf()) << "the straw is on the glass";
    const auto goals = tracker->GoalConfigs();
    ASSERT_EQ(goals.size(), 3u);
    ASSERT_EQ(goals[0].Ingredient()->IngredientType(), Data::IngredientType::Pear);
    ASSERT_EQ(goals[1].Ingredient()->IngredientType(), Data::IngredientType::Banana);
    Select(Data::IngredientType::Pear);
    Wait(0.7);
    HoldFor(20.0, goals[0].Persent() - 0.15f);
    Settle();
    const float pear = tracker->CurrentPercent();
    ASSERT_LT(pear, goals[0].Persent() - 0.1f) << "the pear layer is well short of its mark";
    Select(Data::IngredientType::Banana);
    Wait(0.7);
    const float banana = HoldFor(HOLD);
    Settle();
    EXPECT_GT(banana, firstLevel - 2 * LAYER_TOLERANCE)
        << "level 1 poured " << firstLevel << " in " << HOLD << " s";
    EXPECT_EQ(DropsInAir(), 0u);
    EXPECT_EQ(Mediator()->Destroyed(), Mediator()->Spawned()) << "every drop went into the juice";
    EXPECT_GT(tracker->CurrentPercent(), pear + 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Game, ShortLayerThenStraw,
                         ::testing::Values(SlowFrames{"display_60_hz", 1, 1},
                                           SlowFrames{"page_2_to_5_steps", 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
