// Level 1 played the way a person plays it with the mouse: a tap on the start screen, a tap on the
// ingredient's cell in the carousel (turning pages with a drag when it is on another one), then
// holding the glass until each layer reaches its mark. Only pointer input reaches the game.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/Game.h"
#include "blending/SmoothieView.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "game/GameContext.h"
#include "platform/engine/Random.h"
#include "selection/IngredientCarouselView.h"
#include "support/TempDir.h"

namespace {

using Data::GameEvent;
using Engine::Runtime;
using Engine::Vec2;

constexpr double FRAME = 1.0 / 60.0;

class PointerLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        App::GameOptions options;
        options.assetsDir = BLENDORA_TEST_ASSETS;
        options.dataDir = data.Path();
        options.seed = 5;
        options.seeded = true;
        std::string error;
        game = App::Game::Create(options, error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
        context = game->Context();
        ASSERT_TRUE(context);
        tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
        auto& root = game->Runtime().ActiveScene()->Root();
        carousel = root.GetComponentInChildren<DefaultNamespace::IngredientCarouselView>();
        glass = root.GetComponentInChildren<DefaultNamespace::SmoothieView>();
        ASSERT_TRUE(carousel && glass);
        context->Dispatcher().AddObserver([this](const Core::EventRecord& r) {
            if (r.type == GameEvent::IngredientClick) ++clicks;
            if (r.type == GameEvent::BottomPanelShown) panelShown = true;
            if (const auto* done = r.Payload<GameEvent::LevelComplete>()) result = *done;
        });
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) game->Runtime().Tick(FRAME);
    }
    // A few pixels of a hand's unsteadiness.
    Vec2 Jitter(Vec2 p) {
        return {p.x + Engine::Random::Range(-3.f, 3.f), p.y + Engine::Random::Range(-3.f, 3.f)};
    }
    void Down(Vec2 p) { game->Runtime().QueuePointer(Runtime::PointerAction::Down, p); }
    void Move(Vec2 p) { game->Runtime().QueuePointer(Runtime::PointerAction::Move, p); }
    void Up(Vec2 p) { game->Runtime().QueuePointer(Runtime::PointerAction::Up, p); }
    // A tap: press, a small wobble, release a few frames later, then a pause before the next move.
    void Tap(Vec2 p) {
        Down(Jitter(p));
        Tick(3);
        Move(Jitter(p));
        Tick(3);
        Up(Jitter(p));
        Tick(12);
    }
    // A drag across the carousel to the next or the previous page.
    void TurnPage(bool forward) {
        const float y = carousel->Object().WorldPosition().y + 200.f;
        const float from = forward ? 900.f : 180.f, to = forward ? 180.f : 900.f;
        Down({from, y});
        Tick(2);
        for (int i = 1; i <= 6; ++i) {
            Move({from + (to - from) * static_cast<float>(i) / 6.f, y + static_cast<float>(i)});
            Tick(1);
        }
        Up({to, y + 6.f});
        Tick(30);
    }
    int PageOf(DefaultNamespace::IngredientItem* item) const {
        const auto& pages = carousel->Pages();
        for (size_t p = 0; p < pages.size(); ++p)
            for (auto* i : pages[p]->Ingredients())
                if (i == item) return static_cast<int>(p);
        return -1;
    }

    TestSupport::TempDir data;
    std::unique_ptr<App::Game> game;
    DefaultNamespace::GameContext* context = nullptr;
    std::shared_ptr<DefaultNamespace::ISmoothieGoalController> tracker;
    DefaultNamespace::IngredientCarouselView* carousel = nullptr;
    DefaultNamespace::SmoothieView* glass = nullptr;
    int clicks = 0;
    bool panelShown = false;
    std::optional<Data::LevelComplete> result;
};

}  // namespace

TEST_F(PointerLevel, LevelOneIsPlayedWithTheMouseFromTheStartScreenToTheEnd) {
    Tick(2);
    // The start screen covers the level until it is tapped (or the level starts by itself when an
    // earlier test of this run already left a level).
    Tap({540.f, 1100.f});
    for (int i = 0; i < 120 && !panelShown; ++i) Tick();
    ASSERT_TRUE(panelShown) << "the bottom panel came up";
    Tick(10);

    const auto goals = tracker->GoalConfigs();
    ASSERT_FALSE(goals.empty());
    for (const auto& layer : goals) {
        if (result) break;
        const auto type = layer.Ingredient()->IngredientType();
        DefaultNamespace::IngredientItem* item = carousel->ItemOf(type);
        ASSERT_TRUE(item) << "the goal ingredient is on the first tab";
        ASSERT_TRUE(item->IsAvailable());
        for (int turns = 0; turns < 4 && PageOf(item) != carousel->CurrentPageIndex(); ++turns)
            TurnPage(PageOf(item) > carousel->CurrentPageIndex());
        ASSERT_EQ(PageOf(item), carousel->CurrentPageIndex());

        const int before = clicks;
        Tap(item->Object().WorldPosition());
        ASSERT_EQ(clicks, before + 1) << "one tap on the cell is one IngredientClick";

        const Vec2 glassPoint = glass->Object().WorldPosition();
        Down(Jitter(glassPoint));
        int frames = 0;
        while (!result && tracker->CurrentPercent() < layer.Persent() && frames++ < 60 * 30) Tick();
        Up(Jitter(glassPoint));
        Tick(20);
    }
    for (int frames = 0; !result && frames < 60 * 30; ++frames) {
        if (frames == 0) Down(glass->Object().WorldPosition());
        Tick();
    }
    ASSERT_TRUE(result) << "the level ended";
    EXPECT_TRUE(result->Win());
    EXPECT_GE(result->Percent(), 90);
    auto saved = Data::UserData::Load(game->Prefs());
    EXPECT_EQ(saved->Level, 2);
}
