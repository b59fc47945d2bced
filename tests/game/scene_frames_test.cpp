// What the window shows across a level change: every frame the loop draws shows the new level as
// it plays (the start screen gone, the bottom panel up), never the scene as its data file left it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Loop.h"
#include "platform/engine/Runtime.h"
#include "support/GameFixture.h"

namespace {

// A display that notes, for every frame it is handed, whether the start screen was on it.
class WatchingDisplay : public Engine::HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    void Present(Engine::Runtime& runtime) override {
        Engine::GameObject* start = runtime.ActiveScene()->Find("GameRoot/StartScreen");
        startScreenShown.push_back(start && start->ActiveInHierarchy());
    }
    std::vector<bool> startScreenShown;
};

// Asks for the next level from inside a frame, as the level's last window does.
class NextLevelAt : public Engine::Component {
  public:
    explicit NextLevelAt(App::Game& game) : game_(game) {}
    void Update() override {
        if (!armed) return;
        armed = false;
        game_.Context()->Dispatcher().Dispatch<Data::GameEvent::NextLevel>();
    }
    bool armed = false;

  private:
    App::Game& game_;
};

TEST(SceneFrames, NoDrawnFrameShowsALevelBeforeItStarted) {
    for (double hz : {60.0, 144.0}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(hz)) + " Hz");
        // A later level of the run: it starts by itself and the start screen leaves at its start.
        TestSupport::GameFixture play;
        ASSERT_TRUE(play.Open(TestSupport::GameSetup().Seed(3).Frame(1.0 / hz).Saved([](Data::UserData& u) {
            u.Level = 3;
            u.Ads = false;
        }))) << play.error;
        auto* game = play.game.get();
        auto& next =
            game->Runtime().PersistentScene().Root().CreateChild("Next").AddComponent<NextLevelAt>(*game);
        WatchingDisplay display(1.0 / hz);
        EXPECT_EQ(Engine::RunFrames(display, game->Runtime(), static_cast<int>(hz)), 0);
        const int loads = game->Runtime().SceneLoads();
        for (int level = 0; level < 3; ++level) {
            next.armed = true;
            EXPECT_EQ(Engine::RunFrames(display, game->Runtime(), static_cast<int>(hz / 2)), 0);
        }
        EXPECT_EQ(game->Runtime().SceneLoads(), loads + 3) << "three level changes";
        ASSERT_FALSE(display.startScreenShown.empty());
        for (size_t i = 0; i < display.startScreenShown.size(); ++i)
            EXPECT_FALSE(display.startScreenShown[i]) << "frame " << i << " showed the start screen";
    }
}

}  // namespace
