// Level 1 played the way a person plays it with the mouse: a tap on the start screen, a tap on the
// ingredient's cell in the carousel (turning pages with a drag when it is on another one), then
// holding the glass until each layer reaches its mark. Only pointer input reaches the game.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "blending/SmoothieView.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "platform/engine/Random.h"
#include "selection/IngredientCarouselView.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

namespace {

using Data::GameEvent;
using Engine::Vec2;

class PointerLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3).FirstLevel(true)));
        tracker = g.Get<DefaultNamespace::ISmoothieGoalController>();
        carousel = g.Find<DefaultNamespace::IngredientCarouselView>();
        glass = g.Find<DefaultNamespace::SmoothieView>();
        ASSERT_TRUE(carousel && glass);
    }
    int Count(GameEvent e) const { return g.Events().Count(e); }
    std::optional<Data::LevelComplete> Result() const {
        if (Count(GameEvent::LevelComplete) == 0) return std::nullopt;
        return g.Events().Last<GameEvent::LevelComplete>();
    }
    // A few pixels of a hand's unsteadiness.
    Vec2 Jitter(Vec2 p) {
        return {p.x + Engine::Random::Range(-3.f, 3.f), p.y + Engine::Random::Range(-3.f, 3.f)};
    }
    // A drag across the carousel to the next or the previous page.
    void TurnPage(bool forward) {
        const float y = carousel->Object().WorldPosition().y + 200.f;
        g.Swipe({forward ? 900.f : 180.f, y}, {forward ? 180.f : 900.f, y + 6.f});
    }
    int PageOf(DefaultNamespace::IngredientItem* item) const {
        const auto& pages = carousel->Pages();
        for (size_t p = 0; p < pages.size(); ++p)
            for (auto* i : pages[p]->Ingredients())
                if (i == item) return static_cast<int>(p);
        return -1;
    }

    TestSupport::GameFixture g;
    std::shared_ptr<DefaultNamespace::ISmoothieGoalController> tracker;
    DefaultNamespace::IngredientCarouselView* carousel = nullptr;
    DefaultNamespace::SmoothieView* glass = nullptr;
};

}  // namespace

TEST_F(PointerLevel, HoldingTheGlassBeforeChoosingAnIngredientPoursNothingAndIsNoError) {
    g.Begin();
    TestSupport::LogCapture log;
    const Vec2 at = glass->Object().WorldPosition();
    g.Hold(Jitter(at), 1.0);
    g.Frames(30);
    EXPECT_EQ(Count(GameEvent::SmoothieClick), 0);
    EXPECT_EQ(glass->Spawner()->DropParent().ChildCount(), 0u) << "nothing poured";
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

TEST_F(PointerLevel, LevelOneIsPlayedWithTheMouseFromTheStartScreenToTheEnd) {
    g.Frames(2);
    // The start screen covers the first level of the run until it is tapped.
    EXPECT_EQ(Count(GameEvent::GameStart), 0);
    g.Tap({540.f, 1100.f});
    for (int i = 0; i < 120 && Count(GameEvent::BottomPanelShown) == 0; ++i) g.Frames();
    ASSERT_EQ(Count(GameEvent::BottomPanelShown), 1) << "the bottom panel came up";
    g.Frames(10);

    const auto goals = tracker->GoalConfigs();
    ASSERT_FALSE(goals.empty());
    for (const auto& layer : goals) {
        if (Result()) break;
        const auto type = layer.Ingredient()->IngredientType();
        DefaultNamespace::IngredientItem* item = carousel->ItemOf(type);
        ASSERT_TRUE(item) << "the goal ingredient is on the first tab";
        ASSERT_TRUE(item->IsAvailable());
        for (int turns = 0; turns < 4 && PageOf(item) != carousel->CurrentPageIndex(); ++turns)
            TurnPage(PageOf(item) > carousel->CurrentPageIndex());
        ASSERT_EQ(PageOf(item), carousel->CurrentPageIndex());

        const int before = Count(GameEvent::IngredientClick);
        g.Tap(item->Object());
        ASSERT_EQ(Count(GameEvent::IngredientClick), before + 1)
            << "one tap on the cell is one IngredientClick";

        const Vec2 glassPoint = glass->Object().WorldPosition();
        g.Down(Jitter(glassPoint));
        int frames = 0;
        while (!Result() && tracker->CurrentPercent() < layer.Persent() && frames++ < 60 * 30) g.Frames();
        g.Up(Jitter(glassPoint));
        g.Frames(20);
    }
    for (int frames = 0; !Result() && frames < 60 * 30; ++frames) {
        if (frames == 0) g.Down(glass->Object().WorldPosition());
        g.Frames();
    }
    ASSERT_TRUE(Result()) << "the level ended";
    EXPECT_TRUE(Result()->Win());
    EXPECT_GE(Result()->Percent(), 90);
    EXPECT_EQ(Data::UserData::Load(g.game->Prefs())->Level, 2);
}
