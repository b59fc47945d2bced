/*
 * Checks what a dispatched LevelStart sets off: ingredient and tab availability is rewritten, a
 * goal is generated, the tracker and the vibration service start listening, and hints lead the
 * player through the goal. The fixture loads a one-object scene whose component owns a context;
 * that context binds a shared rules world and maps the start command, while an event log records
 * the dispatcher's traffic. Tests change the world first, dispatch LevelStart, then read the log,
 * the flags or the tracker. The last test runs the command directly, without a scene, against the
 * authored tables for levels 1 to 80.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "blending/SmoothieGoalGenerator.h"
#include "core/framework/Context.h"
#include "game/LevelStartCommand.h"
#include "platform/engine/Random.h"
#include "support/BuildPaths.h"
#include "support/EngineFixture.h"
#include "support/RulesWorld.h"

using Data::GameEvent;
using Data::IngredientType;
using Data::TabType;
using DefaultNamespace::Commands::LevelStartCommand;
using TestSupport::EventLog;
using TestSupport::RulesWorld;
using T = Data::IngredientType;

namespace {

// The context is built inside Awake during scene loading, where no argument can be passed in, so
// the running test's world reaches MapBindings through this pointer. It is not owned, and must be
// set before the scene loads.
RulesWorld* currentWorld = nullptr;

// A level's context over the rules world: its bindings and the level-start command.
class LevelContext : public Core::Context {
  public:
    using Core::Context::Context;

  protected:
    void MapBindings() override {
        currentWorld->Bind(GetInjector());
        MapCommand<LevelStartCommand>(GameEvent::LevelStart);
    }
    void Launch() override {}  // the tests dispatch LevelStart themselves
};

class LevelRoot : public Engine::Component {
  public:
    std::unique_ptr<LevelContext> context;
    void Awake() override {
        context = std::make_unique<LevelContext>(Object());
        // Start is put off until the scene's Awake calls are over, so the bindings are not mapped
        // halfway through them.
        GetScene().RunAfterAwake([this] { context->Start(); });
    }
    void OnDestroy() override { context.reset(); }
};

// Loads the scene and gives the tests short ways to send events and read the outcome. The context
// belongs to LevelRoot, so ctx is valid only while the scene is loaded.
class LevelStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before LoadSceneNow, because loading starts the context and MapBindings
        // dereferences this pointer.
        currentWorld = &world;
        fx.UseScenes({"level"},
                     [](Engine::Scene& s) { s.Root().CreateChild("Root").AddComponent<LevelRoot>(); });
        ASSERT_TRUE(fx.runtime->LoadSceneNow("level"));
        ctx = fx.runtime->ActiveScene()->Root().GetComponentInChildren<LevelRoot>()->context.get();
        ASSERT_NE(ctx, nullptr);
        // The log is attached after loading, so it holds nothing from the context's own start.
        events = std::make_unique<EventLog>(ctx->Dispatcher());
    }
    void TearDown() override {
        // The log was built on the context's dispatcher, so it goes first, while the scene that
        // owns the dispatcher still exists.
        events.reset();
        currentWorld = nullptr;
    }
    Core::EventDispatcher& D() { return ctx->Dispatcher(); }
    void StartLevel() { D().Dispatch<GameEvent::LevelStart>(); }
    // The availability in the payload is chosen by the test and is independent of the flag in the
    // ingredient table, so a click on a locked ingredient can be imitated freely.
    void Click(T type, bool available) {
        D().Dispatch<GameEvent::IngredientClick>(Data::IngredientClick(type, available));
    }
    std::vector<Data::GoalConfig> Goals() const { return events->Last<GameEvent::GoalsGenerated>(); }
    // Collects the hints shown since the log was last cleared, oldest first, so tests can check
    // the whole sequence and not just the latest hint.
    std::vector<Data::HintConfig> Hints() const {
        std::vector<Data::HintConfig> out;
        for (const auto& r : events->Of(GameEvent::ShowHint))
            out.push_back(*r.Payload<GameEvent::ShowHint>());
        return out;
    }
    std::set<T> Available() const {
        std::set<T> out;
        for (const auto& i : world.ingredients->AllIngredients())
            if (i->Available()) out.insert(i->IngredientType());
        return out;
    }

    TestSupport::LogLines log;
    // Declared before fx so that it is destroyed after it: members go in reverse order, and the
    // scene's context is bound to this world.
    RulesWorld world;
    TestSupport::EngineFixture fx;
    LevelContext* ctx = nullptr;
    std::unique_ptr<EventLog> events;
};

// An ingredient is open when its tab is open at the level and it is either free or bought. At
// level 1 the purchased Mango joins the fruits, while the purchased Tomato stays shut until the
// vegetables tab opens at level 3.
TEST_F(LevelStartTest, AvailabilityFollowsTabLevelsPricesAndPurchases) {
    struct Case {
        const char* name;
        std::uint16_t level;
        std::vector<T> bought;
        std::set<T> available;
        std::set<TabType> tabs;
    };
    const std::vector<Case> cases = {
        {"FreshLevelOne", 1, {}, {T::Apple, T::Banana, T::Kiwi}, {TabType::Fruits}},
        {"BoughtInLockedTabStaysLocked",
         1,
         {T::Tomato, T::Mango},
         {T::Apple, T::Banana, T::Kiwi, T::Mango},
         {TabType::Fruits}},
        {"TabOpensAtItsLevel",
         3,
         {T::Tomato},
         {T::Apple, T::Banana, T::Kiwi, T::Carrot, T::Tomato},
         {TabType::Fruits, TabType::Vegetables}},
        {"AllTabsOpen",
         6,
         {T::Grape},
         {T::Apple, T::Banana, T::Kiwi, T::Carrot, T::Cherry, T::Grape},
         {TabType::Fruits, TabType::Vegetables, TabType::Berries}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags left from an earlier level are rewritten.
        for (const auto& i : world.ingredients->AllIngredients()) i->SetAvailable(true);
        for (auto& tab : world.visual->TabSettings()) tab.SetAvailable(true);
        world.userData->Level = c.level;
        world.userData->boughtIngredients = c.bought;
        // The same context serves every case, so the log is emptied to make the count of one
        // UpdateStates below apply to this start alone.
        events->Clear();
        StartLevel();
        EXPECT_EQ(Available(), c.available);
        std::set<TabType> open;
        for (const auto& tab : world.visual->TabSettings())
            if (tab.Available()) open.insert(tab.Tab());
        EXPECT_EQ(open, c.tabs);
        EXPECT_EQ(events->Count(GameEvent::UpdateStates), 1);
        for (const auto& g : Goals()) EXPECT_TRUE(c.available.count(g.Ingredient()->IngredientType()));
    }
}

TEST_F(LevelStartTest, GoalReachesTheDisplaysTheTrackerAndTheHints) {
    *world.haptics = Data::HapticConfig({{GameEvent::FillGlass, Data::HapticType::Success}});
    StartLevel();
    // Order of the announcements.
    std::vector<GameEvent> order;
    // Other events may be dispatched in between; only the relative order of these three is
    // compared.
    for (const auto& r : events->records)
        if (r.type == GameEvent::UpdateStates || r.type == GameEvent::GoalsGenerated ||
            r.type == GameEvent::ShowHint)
            order.push_back(r.type);
    EXPECT_EQ(order, (std::vector<GameEvent>{GameEvent::UpdateStates, GameEvent::GoalsGenerated,
                                             GameEvent::ShowHint}));

    const auto goals = Goals();
    ASSERT_FALSE(goals.empty());
    auto tracker = ctx->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
    ASSERT_EQ(tracker->GoalConfigs().size(), goals.size());
    for (std::size_t i = 0; i < goals.size(); ++i) {
        // Compares pointers, so the tracker must hold the same ingredient object as the announced
        // goal, not an equal copy.
        EXPECT_EQ(tracker->GoalConfigs()[i].Ingredient(), goals[i].Ingredient());
        EXPECT_EQ(tracker->GoalConfigs()[i].Persent(), goals[i].Persent());
    }
    EXPECT_EQ(D().ListenerCount(GameEvent::IngredientChange), 1u);  // the tracker listens
    EXPECT_EQ(D().ListenerCount(GameEvent::JuiceSqueezed), 1u);
    // The haptics table written at the top maps FillGlass to Success, so a single dispatch must
    // play exactly one Success pattern on the device.
    D().Dispatch<GameEvent::FillGlass>();  // the vibration service listens
    EXPECT_EQ(world.device->Played(), (std::vector<Sdk::HapticPattern>{Sdk::HapticPattern::Success}));

    const auto hints = Hints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].IngredientType(), goals[0].Ingredient()->IngredientType());
    EXPECT_EQ(ctx->LiveCommandCount(), 1u);  // waits for the click
}

TEST_F(LevelStartTest, HintsWalkTheGoalOneClickAtATime) {
    // Two usable fruits and a fixed goal of three layers: X, Y, X.
    world.userData->boughtIngredients.clear();
    *world.ingredients = Data::IngredientSettings(
        {world.ingredients->GetIngredient(T::Apple), world.ingredients->GetIngredient(T::Banana),
         world.ingredients->GetIngredient(T::Mango)},
        {world.ingredients->GetIngredient(T::Carrot)}, {world.ingredients->GetIngredient(T::Cherry)});
    *world.levels = Data::LevelSettings({Data::LevelSetting(1, {0.3f, 0.6f, 1.f}, 1, 5)});
    // At level 1 with no purchases Mango is locked by its price, and Carrot and Cherry by their
    // tabs. That leaves Apple and Banana for three layers, and since neighbouring layers differ,
    // the goal must alternate. Which fruit comes first is left open, hence x and y.
    StartLevel();
    const auto goals = Goals();
    ASSERT_EQ(goals.size(), 3u);
    const T x = goals[0].Ingredient()->IngredientType();
    const T y = goals[1].Ingredient()->IngredientType();
    ASSERT_EQ(goals[2].Ingredient()->IngredientType(), x);
    ASSERT_EQ((std::set<T>{x, y}), (std::set<T>{T::Apple, T::Banana}));

    // Compares the full hint history, so an extra hint fails as surely as a missing one. A failed
    // ASSERT inside the lambda leaves only the lambda, and the test carries on.
    auto expectHints = [&](std::vector<T> types) {
        const auto hints = Hints();
        ASSERT_EQ(hints.size(), types.size());
        for (std::size_t i = 0; i < types.size(); ++i)
            EXPECT_EQ(hints[i], Data::HintConfig(types[i], TabType::Fruits)) << "hint " << i;
    };
    expectHints({x});
    Click(y, true);  // not the hinted ingredient
    Click(T::Mango, false);
    Click(x, false);  // hinted, but still to be bought
    expectHints({x});
    Click(x, true);
    expectHints({x, y});
    Click(x, true);  // the old hint no longer counts
    expectHints({x, y});
    Click(y, true);
    expectHints({x, y, x});
    Click(x, true);  // the last hint is done
    expectHints({x, y, x});
    // Once the last layer's ingredient is clicked the command stops listening, so later clicks
    // cannot bring up another hint.
    EXPECT_EQ(D().ListenerCount(GameEvent::IngredientClick), 0u);
    events->Clear();
    Click(x, true);
    Click(y, true);
    EXPECT_EQ(events->Count(GameEvent::ShowHint), 0);
    EXPECT_EQ(events->records.size(), 2u);  // only the clicks themselves
}

TEST_F(LevelStartTest, HintNamesTheTabTheCatalogueGives) {
    // At level 6 all three tabs are open, and with no fruits in the table the two layers must be
    // Carrot and Cherry, in either order.
    world.userData->Level = 6;
    *world.ingredients = Data::IngredientSettings({}, {world.ingredients->GetIngredient(T::Carrot)},
                                                  {world.ingredients->GetIngredient(T::Cherry)});
    *world.levels = Data::LevelSettings({Data::LevelSetting(1, {0.5f, 1.f}, 1, 5)});
    StartLevel();
    const auto goals = Goals();
    ASSERT_EQ(goals.size(), 2u);
    const T first = goals[0].Ingredient()->IngredientType();
    const T second = goals[1].Ingredient()->IngredientType();
    // Valid only for the two ingredients of this test: whatever is not Carrot counts as a berry.
    auto tabOf = [](T t) { return t == T::Carrot ? TabType::Vegetables : TabType::Berries; };
    Click(first, true);
    const auto hints = Hints();
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0], Data::HintConfig(first, tabOf(first)));
    EXPECT_EQ(hints[1], Data::HintConfig(second, tabOf(second)));
}

TEST_F(LevelStartTest, GoalThatCannotBeBuiltStopsTheLevelStart) {
    *world.levels = Data::LevelSettings({Data::LevelSetting(2, {}, 1, 5)});  // no row for level 1
    // The exception travels out through Dispatch to the caller. The checks after it make sure that
    // no goal or hint was announced and that no click listener was left behind.
    EXPECT_THROW(StartLevel(), DefaultNamespace::GoalGenerationError);
    EXPECT_EQ(events->Count(GameEvent::GoalsGenerated), 0);
    EXPECT_EQ(events->Count(GameEvent::ShowHint), 0);
    EXPECT_EQ(D().ListenerCount(GameEvent::IngredientClick), 0u);
}

// The authored tables give every level a goal the player can pour with the ingredients open to
// a player who never bought anything.
TEST(LevelStartAuthored, EveryLevelGetsAPlayableGoal) {
    TestSupport::LogLines log;
    Engine::Assets assets(BLENDORA_TEST_ASSETS);
    RulesWorld world;
    world.visual = VisualSettings::Load(assets);
    world.ingredients = Data::IngredientSettings::Load(assets);
    world.levels = Data::LevelSettings::Load(assets);
    world.match = Data::MatchSettings::Load(assets);
    world.haptics = Data::HapticConfig::Load(assets);
    // Seeded once, before the loop, so the run can be repeated; the draws for one level depend on
    // the levels handled before it.
    Engine::Random::Seed(5);
    for (std::uint16_t level = 1; level <= 80; ++level) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        world.userData->Level = level;
        // Each level gets a new dispatcher and injector, so listeners and the tracker from the
        // previous level cannot affect it. The world is shared, and its availability flags are
        // rewritten by each start.
        Core::EventDispatcher d;
        Core::Injector in(d);
        world.Bind(in);
        EventLog ev(d);
        auto command = std::make_unique<LevelStartCommand>();
        // No context creates the command here, so the dispatcher and the injected members are
        // filled in by hand before Execute.
        command->dispatcher = &d;
        in.InjectInto(*command);
        ASSERT_NO_THROW(command->Execute());
        const auto goals = ev.Last<GameEvent::GoalsGenerated>();
        ASSERT_FALSE(goals.empty());
        // Persent is the height of a layer's top edge, not its thickness, so the values must rise
        // strictly and stay within 1. For tops at 0.3, 0.6 and 1.0, below is 0, 0.3 and 0.6 as
        // each is checked; a repeated value would mean an empty layer and fails.
        float below = 0.f;
        for (std::size_t i = 0; i < goals.size(); ++i) {
            const auto& ingredient = *goals[i].Ingredient();
            EXPECT_TRUE(ingredient.Available());
            EXPECT_EQ(ingredient.Price(), 0);
            EXPECT_LE(world.visual->GetTabSettings(world.ingredients->GetTabType(ingredient)).Level(), level);
            EXPECT_GT(goals[i].Persent(), below);
            EXPECT_LE(goals[i].Persent(), 1.f);
            below = goals[i].Persent();
        }
        const auto hint = *ev.Of(GameEvent::ShowHint).at(0).Payload<GameEvent::ShowHint>();
        EXPECT_EQ(hint.IngredientType(), goals[0].Ingredient()->IngredientType());
        EXPECT_EQ(in.Get<DefaultNamespace::ISmoothieGoalController>()->GoalConfigs().size(), goals.size());
    }
}

}  // namespace
