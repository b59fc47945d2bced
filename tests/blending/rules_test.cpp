/*
 * Checks the smoothie rules from both ends: how a level's goal is drawn as a stack of layers, and
 * how poured juice is scored against such a goal. Goals and pours share one convention: a layer's
 * number is the fill level at its top, from 0 to 1, so its thickness is that number minus the top
 * of the layer below. Generation tests seed the random source, swap level tables and histories
 * into a test world, and inspect the returned goals. Scoring tests drive a controller through bus
 * events, with its goal set first, then an ingredient chosen, then juice dropped, and read results
 * from recorded events and saved user data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "blending/SmoothieGoalController.h"
#include "blending/SmoothieGoalGenerator.h"
#include "platform/engine/Random.h"
#include "support/RulesWorld.h"

using Data::GameEvent;
using Data::IngredientType;
using DefaultNamespace::GoalGenerationError;
using DefaultNamespace::LayerShares;
using DefaultNamespace::SmoothieGoalController;
using DefaultNamespace::SmoothieGoalGenerator;
using TestSupport::EventLog;
using TestSupport::LogLines;
using TestSupport::RulesWorld;
using T = Data::IngredientType;

namespace {

// ---------------------------------------------------------------------------------------------
// Layer shares

struct SharesCase {
    const char* name;
    // What each layer draws on top of the fixed least share of 0.2, bottom layer first.
    std::vector<float> steps;
    // Expected top of each layer as a fraction of the glass, so the values accumulate instead of
    // being thicknesses.
    std::vector<float> persents;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// SharesCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SharesCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerSharesTest : public ::testing::TestWithParam<SharesCase> {};

// A layer's top is the previous top plus 0.2 plus its own step, cut at 1. For one layer with step
// 0.81 that gives 1.01, which becomes 1.
TEST_P(LayerSharesTest, StepsGiveCumulativeFillLevels) {
    const auto& c = GetParam();
    const std::vector<float> got = LayerShares::FromSteps(c.steps);
    // Fatal on purpose: the loops below index both vectors with the same counter.
    ASSERT_EQ(got.size(), c.persents.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.persents[i]) << "layer " << i;
    // The clamp at a full glass is exact.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (c.persents[i] == 1.f) {
            EXPECT_EQ(got[i], 1.f) << "layer " << i;
        }
}

// The lambda turns the case name into part of the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerSharesTest,
    ::testing::Values(
        // room 0.4: 0.1 -> 0.3 (room 0.3), 0.3 -> 0.8 (room 0), 0.005 -> 1.005 clamped to 1.
        SharesCase{"ThreeLayersClampAtTheTop", {0.1f, 0.3f, 0.005f}, {0.3f, 0.8f, 1.f}},
        SharesCase{"ThreeLayersLeaveRoomUnused", {0.f, 0.f, 0.f}, {0.2f, 0.4f, 0.6f}},
        SharesCase{"OneLayerSmallest", {0.f}, {0.2f}},
        SharesCase{"OneLayerLargestDrawClamps", {0.81f}, {1.f}},
        SharesCase{"FiveLayersHaveNoRoom", {0.f, 0.f, 0.f, 0.f, 0.01f}, {0.2f, 0.4f, 0.6f, 0.8f, 1.f}},
        SharesCase{"TwoLayersTakeAllRoomFirst", {0.6f, 0.f}, {0.8f, 1.f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three layers reserve 3 * 0.2, leaving 0.4 of room, and the limit sits 0.01 above the room that
// is left. Steps of 0.1 and 0.3 use up the room, so only that 0.01 remains.
TEST(LayerShares, StepLimitShrinksByEachStep) {
    LayerShares shares(3);
    EXPECT_FLOAT_EQ(shares.StepLimit(), 0.41f);
    shares.Add(0.1f);
    EXPECT_FLOAT_EQ(shares.StepLimit(), 0.31f);
    shares.Add(0.3f);
    // After two subtractions the rounding error is large relative to 0.01, so an absolute
    // tolerance replaces the few-ULP comparison used above.
    EXPECT_NEAR(shares.StepLimit(), 0.01f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Goal generation

class GeneratorTest : public ::testing::Test {
  protected:
    // Three candidates by default; tests that depend on a scarce choice call MakeAvailable again
    // with their own list.
    void SetUp() override { world.MakeAvailable({T::Apple, T::Banana, T::Kiwi}); }
    std::vector<Data::GoalConfig> Generate() {
        return SmoothieGoalGenerator::GenerateLevelGoals(*world.userData, *world.levels, *world.ingredients);
    }
    // Assigns through the pointer, so the level table object stays the same and only its contents
    // change.
    void Rows(std::vector<Data::LevelSetting> rows) { *world.levels = Data::LevelSettings(std::move(rows)); }

    LogLines log;
    RulesWorld world;
};

TEST_F(GeneratorTest, RandomGoalsKeepTheirShapeForEverySeed) {
    // The history is not reset between seeds, so later rounds also run with the sizes drawn
    // earlier and pass through the repeat rule.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Engine::Random::Seed(seed);
        // Taken before the call because generation itself appends the size it settled on.
        const auto before = world.userData->history.size();
        const auto goals = Generate();
        ASSERT_GE(goals.size(), 1u);
        ASSERT_LE(goals.size(), 5u);
        ASSERT_EQ(world.userData->history.size(), before + 1);
        EXPECT_EQ(world.userData->history.back(), goals.size());
        // Top of the layer underneath; starting at 0 makes the bottom layer's thickness equal its
        // own level.
        float below = 0.f;
        for (std::size_t i = 0; i < goals.size(); ++i) {
            const auto& g = goals[i];
            ASSERT_TRUE(g.Ingredient());
            EXPECT_TRUE(g.Ingredient()->Available()) << "seed " << seed;
            if (i > 0) {
                // Two neighbours of one ingredient would look like a single thicker layer, so only
                // neighbours are compared; the same ingredient may return higher up.
                EXPECT_NE(g.Ingredient()->IngredientType(), goals[i - 1].Ingredient()->IngredientType())
                    << "seed " << seed;
            }
            EXPECT_LE(g.Persent(), 1.f);
            // At least the least share thick, unless the full glass cut the layer short.
            if (g.Persent() < 1.f) {
                EXPECT_GE(g.Persent() - below, 0.2f - 1e-6f) << "seed " << seed << " layer " << i;
            }
            below = g.Persent();
        }
        // The top ends near a full glass: the least share of every layer plus nothing taken away.
        EXPECT_GE(goals.back().Persent(), 0.2f * static_cast<float>(goals.size()) - 1e-6f);
    }
}

// A size is refused when the last two entries both equal it, but only once the history holds more
// than two entries: {1, 2, 2} refuses 2, while {2, 2} refuses nothing.
TEST_F(GeneratorTest, SizeIsRedrawnWhileItRepeatsTheLastTwo) {
    struct Case {
        std::vector<std::uint8_t> history;
        std::vector<std::size_t> allowed;
    };
    const std::vector<Case> cases = {
        {{1, 2, 2}, {3}},     // 2 repeats the last two
        {{3, 3, 3}, {2}},     // 3 repeats the last two
        {{2, 2}, {2, 3}},     // too short a history to refuse anything
        {{2, 3, 2}, {2, 3}},  // last two differ
    };
    // The row starts at level 1, has no authored fill levels, and allows 2 to 3 layers. With an
    // empty list the goal is drawn at random.
    Rows({Data::LevelSetting(1, {}, 2, 3)});
    for (const auto& c : cases) {
        // Indexed directly by goal size, so six slots cover sizes up to 5.
        std::vector<bool> seen(6, false);
        for (std::uint64_t seed = 1; seed <= 60; ++seed) {
            Engine::Random::Seed(seed);
            // Restored for every seed, since the previous call appended to it and would change
            // which size is refused.
            world.userData->history = c.history;
            const auto goals = Generate();
            seen[goals.size()] = true;
            bool ok = false;
            for (auto a : c.allowed) ok = ok || a == goals.size();
            EXPECT_TRUE(ok) << "size " << goals.size() << " seed " << seed;
            // One entry per goal, however many draws were thrown away before a size was accepted.
            EXPECT_EQ(world.userData->history.size(), c.history.size() + 1);
        }
        // Staying inside the allowed set is not enough: a generator stuck on one size would pass
        // the loop above, so every allowed size must also turn up within the 60 seeds.
        for (auto a : c.allowed) EXPECT_TRUE(seen[a]) << "size " << a << " never drawn";
    }
}

// With two candidates and five layers the only valid results alternate, which leaves the picker no
// slack: one wrong pick shows up at once.
TEST_F(GeneratorTest, AdjacentLayersDifferWithTwoCandidates) {
    world.MakeAvailable({T::Apple, T::Banana});
    Rows({Data::LevelSetting(1, {}, 5, 5)});
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Engine::Random::Seed(seed);
        // Five is the only size this row permits. Letting the history grow would soon make it a
        // repeat of the last two, and generation would then throw.
        world.userData->history.clear();
        const auto goals = Generate();
        ASSERT_EQ(goals.size(), 5u);
        for (std::size_t i = 1; i < goals.size(); ++i)
            EXPECT_NE(goals[i].Ingredient()->IngredientType(), goals[i - 1].Ingredient()->IngredientType());
    }
}

// Level 7 has no row of its own and is served by the row starting at 4. That row lists fill
// levels, so they are used as they are and their count sets the number of layers, although the
// row's range is 1 to 5.
TEST_F(GeneratorTest, FixedGoalUsesTheAuthoredLevelsAndLeavesTheHistory) {
    Rows({Data::LevelSetting(1, {}, 1, 5), Data::LevelSetting(4, {0.25f, 0.5f, 1.f}, 1, 5)});
    world.userData->Level = 7;
    // This history would refuse size 3 in a random draw. Getting three layers anyway, and the same
    // history afterwards, shows that authored goals skip the repeat rule and are not recorded.
    world.userData->history = {3, 3, 3};
    Engine::Random::Seed(11);
    const auto goals = Generate();
    ASSERT_EQ(goals.size(), 3u);
    // Exact comparison, because authored levels must come through without arithmetic.
    EXPECT_EQ(goals[0].Persent(), 0.25f);
    EXPECT_EQ(goals[1].Persent(), 0.5f);
    EXPECT_EQ(goals[2].Persent(), 1.f);
    EXPECT_EQ(world.userData->history, (std::vector<std::uint8_t>{3, 3, 3}));
    for (std::size_t i = 1; i < goals.size(); ++i)
        EXPECT_NE(goals[i].Ingredient()->IngredientType(), goals[i - 1].Ingredient()->IngredientType());
}

// The first half leaves nothing to chance, with one candidate and one authored level, so the full
// text can be compared. The second half has random content and checks line order against the
// goals' own text.
TEST_F(GeneratorTest, EveryLayerIsLoggedBottomFirst) {
    world.MakeAvailable({T::Kiwi});
    Rows({Data::LevelSetting(1, {0.5f}, 1, 5)});
    // Drops whatever was logged before, so that the lines counted belong to this call alone.
    log.infos.clear();
    const auto goals = Generate();
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(log.infos, (std::vector<std::string>{"Kiwi - 0.5"}));

    world.MakeAvailable({T::Apple, T::Banana});
    Rows({Data::LevelSetting(1, {}, 4, 4)});
    log.infos.clear();
    const auto four = Generate();
    ASSERT_EQ(log.infos.size(), 4u);
    for (std::size_t i = 0; i < four.size(); ++i) EXPECT_EQ(log.infos[i], four[i].ToString());
}

// Each table asks for something no draw can satisfy, such as two differing neighbours from one
// candidate. Generation must throw instead of redrawing forever.
TEST_F(GeneratorTest, TablesThatWouldNeverFinishAreRefused) {
    struct Case {
        const char* name;
        std::vector<Data::LevelSetting> rows;
        std::vector<T> available;
        std::vector<std::uint8_t> history;
    };
    const std::vector<Case> cases = {
        {"OnlySizeIsForbidden", {Data::LevelSetting(1, {}, 2, 2)}, {T::Apple, T::Banana}, {2, 2, 2}},
        {"OneCandidateForTwoLayers", {Data::LevelSetting(1, {}, 2, 2)}, {T::Apple}, {}},
        {"OneCandidateForFixedGoal", {Data::LevelSetting(1, {0.5f, 1.f}, 1, 5)}, {T::Apple}, {}},
        {"NoCandidate", {Data::LevelSetting(1, {}, 1, 1)}, {}, {}},
        {"ZeroLayers", {Data::LevelSetting(1, {}, 0, 0)}, {T::Apple, T::Banana}, {}},
        {"NoRowForTheLevel", {Data::LevelSetting(5, {}, 1, 5)}, {T::Apple, T::Banana}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows(c.rows);
        world.MakeAvailable(c.available);
        // The history matters only for the first case, where 2 is the sole size and also the
        // repeated one; the others start empty so that their own reason is what fails.
        world.userData->history = c.history;
        try {
            Generate();
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const GoalGenerationError& e) {
            const std::string message = e.what();
            // The message has to name the level so that the table row can be found, and to stay on
            // one line so that it reads as one log entry.
            EXPECT_NE(message.find("level 1"), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // One candidate is enough for a single layer.
    Rows({Data::LevelSetting(1, {}, 1, 1)});
    world.MakeAvailable({T::Apple});
    world.userData->history.clear();
    EXPECT_EQ(Generate().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Match tracking

// One controller over its own world and bus: the fixture has one, table rows make one each.
struct TrackerRig {
    // Runs after all members exist. Bindings must be in place before the controller is requested,
    // and the unchecked cast relies on the interface being bound to SmoothieGoalController; the
    // concrete type is needed for the tracker's state accessors.
    TrackerRig() {
        world.Bind(injector);
        tracker = std::static_pointer_cast<SmoothieGoalController>(
            injector.Get<DefaultNamespace::ISmoothieGoalController>());
    }
    void Goal(std::vector<Data::GoalConfig> goals) { tracker->Init(std::move(goals)); }
    void Choose(T type) {
        dispatcher.Dispatch<GameEvent::IngredientChange>(world.ingredients->GetIngredient(type));
    }
    // The value is the new level of the whole glass, not the amount added: 0.25 followed by 0.4
    // adds 0.15.
    void Drop(float fill) { dispatcher.Dispatch<GameEvent::JuiceSqueezed>(fill); }
    void Pour(T type, float fill) {
        Choose(type);
        Drop(fill);
    }
    float Progress() const { return events.Last<GameEvent::ProgressUpdate>(); }
    int Completions() const { return events.Count(GameEvent::LevelComplete); }
    Data::LevelComplete Result() const { return events.Last<GameEvent::LevelComplete>(); }

    RulesWorld world;
    // Member order matters here: the injector and the event log are built from the dispatcher, so
    // it must be declared before them, and it is then destroyed after them.
    Core::EventDispatcher dispatcher;
    Core::Injector injector{dispatcher};
    EventLog events{dispatcher};
    std::shared_ptr<SmoothieGoalController> tracker;
};

// Wrapped in a struct so that it can be a base class. A plain member of the fixture would be
// constructed after all bases, and so after the rig.
struct CapturedLog {
    LogLines log;
};

// The log is captured before the rig is built.
class TrackerTest : public ::testing::Test, protected CapturedLog, protected TrackerRig {};

TEST_F(TrackerTest, WorkedExampleScoresTheMatchedThicknesses) {
    *world.match = Data::MatchSettings({{1, 0.9f}});
    Goal({world.Layer(T::Apple, 0.3f), world.Layer(T::Banana, 0.7f)});
    Pour(T::Apple, 0.25f);
    EXPECT_FLOAT_EQ(Progress(), 0.25f / 0.7f);
    Pour(T::Kiwi, 0.4f);
    EXPECT_FLOAT_EQ(Progress(), 0.25f / 0.7f);
    Pour(T::Banana, 0.9f);
    EXPECT_NEAR(Progress(), 0.9286f, 1e-4f);
    EXPECT_EQ(Completions(), 0);  // the glass is not full yet
    Drop(1.f);                    // more Banana cannot raise the score
    EXPECT_NEAR(Progress(), 0.9286f, 1e-4f);
    ASSERT_EQ(Completions(), 1);
    EXPECT_TRUE(Result().Win());
    // The fraction is dropped, not rounded: 92.86 becomes 92, and the same number is paid out as
    // coins.
    EXPECT_EQ(Result().Percent(), 92);
    const Data::UserData saved = world.Reloaded();
    EXPECT_EQ(saved.Coins, 92u);
    EXPECT_EQ(saved.Level, 2);
}

// The score is the matched thickness divided by the top of the last goal layer, so a goal that
// ends at 0.6 is divided by 0.6 and not by a full glass.
TEST_F(TrackerTest, PouredLayersScoreAsTheTableSays) {
    struct Step {
        T type;  // None: a drop of the current ingredient
        float fill;
    };
    struct Case {
        const char* name;
        std::vector<Data::GoalConfig> goal;
        std::vector<Step> steps;
        float ratio;
    };
    // In the in-order case the first Banana earns nothing because Apple is due. Then Apple earns
    // 0.2, Banana 0.2 and the last Apple 0.7 - 0.6 = 0.1, which makes 0.5 / 0.8 = 0.625.
    const std::vector<Case> cases = {
        // The wrong layer scores nothing and the next right layer counts from the wrong one's top.
        {"WrongLayerBetweenRightOnes",
         {world.Layer(T::Apple, 0.5f), world.Layer(T::Banana, 1.f)},
         {{T::Apple, 0.5f}, {T::Kiwi, 0.6f}, {T::Banana, 0.95f}},
         (0.5f + (0.95f - 0.6f)) / 1.f},
        // Layers chosen but never poured into are left out of the match.
        {"UnpouredLayersAreIgnored",
         {world.Layer(T::Apple, 0.5f), world.Layer(T::Banana, 1.f)},
         {{T::Apple, 0.f}, {T::Kiwi, 0.f}, {T::Apple, 0.4f}},
         0.4f},
        {"ThickerPouredLayerIsCreditedTheGoal",
         {world.Layer(T::Apple, 0.3f), world.Layer(T::Banana, 0.6f)},
         {{T::Apple, 0.5f}},
         0.3f / 0.6f},
        {"GoalLayersAreConsumedInOrder",
         {world.Layer(T::Apple, 0.2f), world.Layer(T::Banana, 0.4f), world.Layer(T::Apple, 0.8f)},
         {{T::Banana, 0.2f}, {T::Apple, 0.4f}, {T::Banana, 0.6f}, {T::Apple, 0.7f}},
         (0.2f + 0.2f + 0.1f) / 0.8f},
        {"NothingMatches", {world.Layer(T::Apple, 0.5f)}, {{T::Kiwi, 0.3f}}, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bus and controller per case; the fixture's own tracker listens on another
        // dispatcher and does not see these events.
        Core::EventDispatcher d;
        Core::Injector in(d);
        world.Bind(in);
        auto t = in.Get<DefaultNamespace::ISmoothieGoalController>();
        t->Init(c.goal);
        // No score is negative, so a leftover -1 cannot pass for a real update.
        float last = -1.f;
        int updates = 0;
        struct Listener {
            float* last;
            int* updates;
            void On(float progress) {
                *last = progress;
                ++*updates;
            }
        } listener{&last, &updates};
        d.AddListener<GameEvent::ProgressUpdate>(&listener, &Listener::On);
        for (const auto& s : c.steps) {
            d.Dispatch<GameEvent::IngredientChange>(world.ingredients->GetIngredient(s.type));
            // A fill of 0 stands for choosing an ingredient without pouring it, so no drop is
            // sent.
            if (s.fill > 0.f) d.Dispatch<GameEvent::JuiceSqueezed>(s.fill);
        }
        ASSERT_GT(updates, 0);
        EXPECT_FLOAT_EQ(last, c.ratio);
    }
}

// A ratio of 1 or more ends the level at once, even with the glass only 0.75 full. Slightly below
// 1 the level stays open until the glass is full, and truncation then gives 99 percent.
TEST_F(TrackerTest, ExactMatchEndsEarlyAndRoundingBelowOneWaitsForAFullGlass) {
    struct Case {
        const char* name;
        std::vector<float> goal;  // Apple, Banana, Cherry layers
        bool endsAtGoal;
        int percent;
    };
    const std::vector<Case> cases = {
        {"SumEqualsTarget", {0.5f, 0.75f}, true, 100},
        {"SumAboveTargetIsCapped", {0.1f, 0.35f, 0.95f}, true, 100},  // ratio 1.0000001
        {"SumJustBelowTarget", {0.4f, 0.95f}, false, 99},             // ratio 0.99999994
    };
    const T types[] = {T::Apple, T::Banana, T::Cherry};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerRig r;
        std::vector<Data::GoalConfig> goal;
        for (std::size_t i = 0; i < c.goal.size(); ++i) goal.push_back(r.world.Layer(types[i], c.goal[i]));
        r.Goal(goal);
        for (std::size_t i = 0; i < c.goal.size(); ++i) r.Pour(types[i], c.goal[i]);
        EXPECT_EQ(r.Completions(), c.endsAtGoal ? 1 : 0);
        if (!c.endsAtGoal) {
            EXPECT_LT(r.Progress(), 1.f);
            // Fills the glass with more of the last ingredient. That layer is already credited up
            // to its goal thickness, so the ratio stays below 1.
            r.Drop(1.f);
            ASSERT_EQ(r.Completions(), 1);
        }
        const auto result = r.Result();
        EXPECT_TRUE(result.Win());
        EXPECT_EQ(result.Percent(), c.percent);
        EXPECT_EQ(r.world.Reloaded().Coins, static_cast<std::uint32_t>(c.percent));
    }
}

// Only the middle row may apply at level 1. The rows at -1 and 9 have threshold 0, so picking
// either of them would turn the two losing cases into wins.
TEST_F(TrackerTest, ThresholdDecidesWinAndEqualityWins) {
    struct Case {
        float threshold;
        bool win;
        int percent;
    };
    // The poured smoothie matches half of the goal: ratio exactly 0.5.
    const std::vector<Case> cases = {
        {0.5f, true, 50}, {0.49f, true, 50}, {0.5000001f, false, 0}, {1.f, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        TrackerRig r;
        *r.world.match = Data::MatchSettings({{-1, 0.f}, {1, c.threshold}, {9, 0.f}});
        r.Goal({r.world.Layer(T::Apple, 1.f)});
        r.Pour(T::Apple, 0.5f);
        // Kiwi adds no score but brings the glass to 1, which is what ends the level here.
        r.Pour(T::Kiwi, 1.f);
        ASSERT_EQ(r.Completions(), 1);
        const auto result = r.Result();
        EXPECT_EQ(result.Win(), c.win);
        EXPECT_EQ(result.Percent(), c.percent);
        const Data::UserData saved = r.world.Reloaded();
        // After a loss nothing is stored, so reloading gives the starting values: level 1 and no
        // coins.
        EXPECT_EQ(saved.Level, c.win ? 2 : 1);
        EXPECT_EQ(saved.Coins, static_cast<std::uint32_t>(c.percent));
        EXPECT_EQ(r.world.store->HasKey(Data::UserData::DATA), c.win);  // a fail saves nothing
    }
}

// The completion event goes out before the reward is applied. Listeners can therefore still read
// the level that was just played, and moving the update ahead of the dispatch would break them.
TEST_F(TrackerTest, CompleteListenersSeeTheOldLevelAndBalance) {
    world.userData->Coins = 10;
    world.userData->Level = 3;
    // Copies the values during the callback, because the shared user data has already changed by
    // the time the assertions run.
    struct Spy {
        std::shared_ptr<Data::UserData> data;
        int level = 0;
        std::uint32_t coins = 0;
        void On() {
            level = data->Level;
            coins = data->Coins;
        }
    } spy{world.userData};
    dispatcher.AddListener<GameEvent::LevelComplete>(&spy, &Spy::On);
    Goal({world.Layer(T::Apple, 0.6f)});
    // An exact match is worth 100 percent, so the balance goes from 10 to 110.
    Pour(T::Apple, 0.6f);
    ASSERT_EQ(Completions(), 1);
    EXPECT_EQ(spy.level, 3);
    EXPECT_EQ(spy.coins, 10u);
    EXPECT_EQ(world.userData->Level, 4);
    EXPECT_EQ(world.userData->Coins, 110u);
    EXPECT_EQ(world.Reloaded().Level, 4);
}

// Once complete, the controller ignores drops and choices alike: there are no new updates, no
// second completion, and the fill level stays at 0.5 although 0.7 was sent.
TEST_F(TrackerTest, DropsAfterTheEndAreIgnored) {
    Goal({world.Layer(T::Apple, 0.5f)});
    Pour(T::Apple, 0.5f);
    ASSERT_EQ(Completions(), 1);
    const int updates = events.Count(GameEvent::ProgressUpdate);
    Drop(0.7f);
    Choose(T::Banana);
    EXPECT_EQ(events.Count(GameEvent::ProgressUpdate), updates);
    EXPECT_EQ(events.Count(GameEvent::RightIngredientUpdate), 1);
    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(tracker->CurrentPercent(), 0.5f);
}

// Choosing Apple again raises the top of the existing layer from 0.2 to 0.3 instead of adding a
// second one. The announcement follows the choice, not the layer, hence three announcements for
// two layers.
TEST_F(TrackerTest, SameIngredientContinuesItsLayerButIsAnnouncedAgain) {
    Goal({world.Layer(T::Apple, 0.5f), world.Layer(T::Banana, 1.f)});
    Pour(T::Apple, 0.2f);
    Pour(T::Apple, 0.3f);
    Choose(T::Banana);
    ASSERT_EQ(tracker->ProgressConfigs().size(), 2u);
    EXPECT_EQ(tracker->ProgressConfigs()[0].Persent(), 0.3f);
    // A layer is recorded as soon as it is chosen and keeps level 0 until its first drop.
    EXPECT_EQ(tracker->ProgressConfigs()[1].Persent(), 0.f);
    const auto announced = events.Of(GameEvent::RightIngredientUpdate);
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(*announced[0].Payload<GameEvent::RightIngredientUpdate>(), T::Apple);
    EXPECT_EQ(*announced[1].Payload<GameEvent::RightIngredientUpdate>(), T::Apple);
    EXPECT_EQ(*announced[2].Payload<GameEvent::RightIngredientUpdate>(), T::Banana);
}

// Goals of four layers make no request. From five layers on there is one per three layers started,
// so 7 layers give 2 requests and 9 give 3.
TEST_F(TrackerTest, InterstitialOnEveryThirdLayerOfLongGoalsOnly) {
    struct Case {
        std::size_t goalLayers;
        int layersPoured;
        int requests;
    };
    const std::vector<Case> cases = {{4, 7, 0}, {5, 2, 0}, {5, 3, 1}, {5, 5, 1}, {5, 7, 2}, {6, 9, 3}};
    // Three ingredients in rotation guarantee that each step differs from the one before and so
    // starts a new layer.
    const T cycle[] = {T::Apple, T::Banana, T::Kiwi};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.goalLayers << " goal layers, " << c.layersPoured << " poured");
        // A separate capture per case, so the count below starts from zero each time.
        LogLines lines;
        TrackerRig r;
        std::vector<Data::GoalConfig> goal;
        for (std::size_t i = 0; i < c.goalLayers; ++i)
            goal.push_back(r.world.Layer(i % 2 ? T::Banana : T::Apple, 0.1f * static_cast<float>(i + 1)));
        r.Goal(goal);
        // Nothing is dropped, so the glass stays empty and the level cannot complete while layers
        // are being counted.
        for (int i = 0; i < c.layersPoured; ++i) {
            // Choosing the same ingredient twice does not start a layer.
            r.Choose(cycle[i % 3]);
            r.Choose(cycle[i % 3]);
        }
        EXPECT_EQ(r.events.Count(GameEvent::InterstitialRequest), c.requests);
        EXPECT_EQ(lines.CountInfo("Ingred inter: True"), c.requests);
    }
}

// The answer is the first goal layer whose top lies above the current fill, whatever was actually
// poured. At exactly 0.3 Apple is finished and Banana is due.
TEST_F(TrackerTest, CurrentGoalFollowsTheFillLevel) {
    Goal({world.Layer(T::Apple, 0.3f), world.Layer(T::Banana, 0.7f)});
    EXPECT_EQ(tracker->CurrentGoal(), T::Apple);
    Pour(T::Apple, 0.2f);
    EXPECT_EQ(tracker->CurrentGoal(), T::Apple);
    Drop(0.3f);  // a layer that ends exactly here is done
    EXPECT_EQ(tracker->CurrentGoal(), T::Banana);
    Pour(T::Kiwi, 0.8f);
    EXPECT_EQ(tracker->CurrentGoal(), T::Banana);  // past every layer: the last one
}

// The limit is inclusive, and the level is read from the user data at each call, so no goal has to
// be set first.
TEST_F(TrackerTest, FreeHintLevelsRunUpToTheSetting) {
    world.visual->SetFreeHintLevel(3);
    for (int level : {1, 2, 3, 4, 10}) {
        world.userData->Level = static_cast<std::uint16_t>(level);
        EXPECT_EQ(tracker->IsFreeHintLevel(), level <= 3) << "level " << level;
    }
}

// A second Init discards the Kiwi layer and replaces the goal. The listener counts of 1 show that
// it does not subscribe twice, which would process each drop twice.
TEST_F(TrackerTest, InitStartsOverAndDisposeStopsListening) {
    Goal({world.Layer(T::Apple, 0.5f)});
    Pour(T::Kiwi, 0.2f);
    Goal({world.Layer(T::Banana, 0.8f), world.Layer(T::Apple, 0.9f)});
    EXPECT_TRUE(tracker->ProgressConfigs().empty());
    EXPECT_EQ(tracker->GoalConfigs().size(), 2u);
    EXPECT_EQ(dispatcher.ListenerCount(GameEvent::IngredientChange), 1u);
    EXPECT_EQ(dispatcher.ListenerCount(GameEvent::JuiceSqueezed), 1u);
    // The rig still holds the tracker at this point, so the listeners go away through disposal and
    // not through destruction.
    injector.DisposeAll();
    EXPECT_EQ(dispatcher.ListenerCount(GameEvent::IngredientChange), 0u);
    EXPECT_EQ(dispatcher.ListenerCount(GameEvent::JuiceSqueezed), 0u);
}

}  // namespace
