// What the window shows across a level change: every frame the loop draws shows the new level as
// it plays (the start screen gone, the bottom panel up), never the scene as its data file left it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "game/NextLevelCommand.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Loop.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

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
        TestSupport::TempDir dir;
        {
            auto store = Storage::PreferenceStore::Open(dir.Path());
            ASSERT_TRUE(store);
            auto saved = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
            saved->Level = 3;
            saved->Ads = false;
            saved->SetDailyRewardClaimDateTime(Data::UtcNow());
            saved->SetStore(store.get());
            ASSERT_TRUE(saved->Save());
        }
        // A later level of the run: it starts by itself and the start screen leaves at its start.
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = false;
        App::GameOptions options;
        options.assetsDir = BLENDORA_TEST_ASSETS;
        options.dataDir = dir.Path();
        options.seed = 3;
        options.seeded = true;
        std::string error;
        auto game = App::Game::Create(options, error);
        ASSERT_TRUE(game) << error;
        auto& next = game->Runtime().PersistentScene().Root().CreateChild("Next").AddComponent<NextLevelAt>(*game);
        ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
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
        game.reset();
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = true;
    }
}

}  // namespace
