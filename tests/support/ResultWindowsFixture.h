#pragma once
// The result windows of the real game (GameFixture), played up to the end of a level: the goal
// poured through the tracker's own events, the windows tapped through the engine's pointer routing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "core/framework/EventDispatcher.h"
#include "data/GoalTextureStorage.h"
#include "data/IngredientSettings.h"
#include "data/UserData.h"
#include "data/ViewExtensions.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "game/GameContext.h"
#include "game/NextLevelCommand.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/storage/PreferenceStore.h"
#include "results/CompleteWindowView.h"
#include "results/LevelFailWindowView.h"
#include "results/WinWindowView.h"
#include "support/GameFixture.h"

namespace TestSupport {

using Data::GameEvent;
namespace Complete = DefaultNamespace::Window::Complete;
namespace Win = DefaultNamespace::Window::Win;
namespace Fail = DefaultNamespace::Window::Fail;

class ResultWindowsFixture : public ::testing::Test, public GameFixture {
  protected:
    static constexpr double FRAME = 1.0 / 60.0;

    // Opens the game scene (GameFixture) at a later level of the run, over a fresh saved state at
    // `level` with `coins` whose daily reward is not yet claimed, with the fixture's `seed`,
    // `frameSeconds` and `ads`.
    void Start(std::uint16_t level = 1, std::uint32_t coins = 0) {
        GameSetup s = GameSetup()
                          .Seed(seed)
                          .Frame(frameSeconds)
                          .RewardClaimed(false)
                          .Saved([level, coins](Data::UserData& saved) {
                              saved.Level = level;
                              saved.Coins = coins;
                          });
        s.ads = ads;
        // A new level's context is picked up when the scene reloads.
        onScene = [this] { Attach(); };
        ASSERT_TRUE(Open(s)) << error;
        ASSERT_TRUE(complete && win && fail) << "the game scene has the three result windows";
    }

    // Drawn frames of `frameSeconds` (the engine steps its fixed simulation steps within each).
    void Tick(int frames = 1) { Frames(frames); }
    void TickSeconds(double seconds) { Tick(static_cast<int>(std::ceil(seconds / frameSeconds))); }
    // Ticks until `done` holds; false after `limit` frames.
    bool TickUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    // A finger on the button's middle (a few units off), held for `holdFrames`, then lifted.
    void Tap(const Engine::Button* button, int holdFrames = 6) {
        ASSERT_TRUE(button);
        Tap(button->Object(), holdFrames);
    }
    void Tap(const Engine::GameObject& target, int holdFrames = 6) {
        const Engine::Rect r = target.LocalRect();
        Engine::Vec2 at = target.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        at.x += Engine::Random::Range(-6.f, 6.f);
        at.y += Engine::Random::Range(-6.f, 6.f);
        game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, at);
        Tick(holdFrames);
        game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, at);
        Tick();
    }

    // Pours the goal layer by layer through the tracker's events (what the carousel and the glass
    // would dispatch), so the tracker itself decides, credits and saves a 100% win.
    void PourGoal() {
        const auto goals = tracker->GoalConfigs();
        ASSERT_FALSE(goals.empty());
        for (const auto& layer : goals) {
            Dispatcher().Dispatch<GameEvent::IngredientClick>(
                Data::IngredientClick(layer.Ingredient()->IngredientType(), true));
            PaintProgress();
            Dispatcher().Dispatch<GameEvent::JuiceSqueezed>(layer.Persent());
            PaintProgress();
        }
    }
    // Fills the glass with an ingredient that is not the goal's bottom layer: a 0% match, a fail.
    void PourWrong() {
        const auto bottom = tracker->GoalConfigs().front().Ingredient()->IngredientType();
        for (const auto& ingredient : ingredients->AllIngredients()) {
            if (!ingredient->Available() || ingredient->IngredientType() == bottom) continue;
            Dispatcher().Dispatch<GameEvent::IngredientClick>(
                Data::IngredientClick(ingredient->IngredientType(), true));
            PaintProgress();
            Dispatcher().Dispatch<GameEvent::JuiceSqueezed>(1.f);
            PaintProgress();
            return;
        }
        FAIL() << "no second usable ingredient";
    }
    // Ends the level as the tracker would with this result (a win credits and saves after the
    // event, as the tracker does).
    void Finish(bool won, std::uint8_t percent) {
        // A poured picture with every row painted, so the rows of each fill step can be counted.
        auto picture = std::make_shared<Engine::Texture>(100, 100);
        for (auto& p : picture->Pixels()) p = Engine::Color32{200, 60, 90, 255};
        textures->ProgressTexture = picture;
        Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(won, won ? percent : 0));
        if (won) {
            userData->OnLevelWin(percent, true);
            userData->Save();
        }
    }

    // Taps Next once the fill has ended and waits for the window that follows.
    void PassTheCompleteWindow() {
        ASSERT_TRUE(TickUntil([&] { return CountThisLevel(GameEvent::FillGlass) == 11; }, 600));
        TickSeconds(0.3);  // a player's pause
        Tap(complete->NextButton());
        ASSERT_TRUE(TickUntil(
            [&] { return CountThisLevel(GameEvent::LevelWin) + CountThisLevel(GameEvent::LevelFailed) == 1; },
            600));
        TickSeconds(0.7);  // the next window's show animation
    }
    // The picture the glass paints as drops land: before it reports the new fill level, and with the
    // drops that land after it (the same cached texture, painted again).
    void PaintProgress() {
        textures->ProgressTexture = Data::ViewExtensions::Generate(tracker->ProgressConfigs(), 100, 100);
    }

    int Count(GameEvent e) const {
        int n = 0;
        for (const auto& level : events)
            for (GameEvent x : level) n += x == e;
        return n;
    }
    int CountThisLevel(GameEvent e) const {
        int n = 0;
        for (GameEvent x : events.back()) n += x == e;
        return n;
    }
    std::uint32_t SavedCoins() { return Data::UserData::Load(game->Prefs())->Coins; }
    std::uint16_t SavedLevel() { return Data::UserData::Load(game->Prefs())->Level; }
    // The local ad network with these settings, installed before the scene opens; none when unset.
    std::optional<Sdk::LocalAdNetworkSettings> ads;
    std::uint64_t seed = 7;
    double frameSeconds = FRAME;
    DefaultNamespace::GameContext* context = nullptr;
    std::shared_ptr<DefaultNamespace::ISmoothieGoalController> tracker;
    std::shared_ptr<Data::UserData> userData;
    std::shared_ptr<Data::GoalTextureStorage> textures;
    std::shared_ptr<Data::IngredientSettings> ingredients;
    Complete::CompleteWindowView* complete = nullptr;
    Win::WinWindowView* win = nullptr;
    Fail::LevelFailWindowView* fail = nullptr;
    // Events of each level played, in order; one list per context.
    std::vector<std::vector<GameEvent>> events;
    int levelsStarted = 0;

  private:
    void Attach() {
        context = game->Context();
        ASSERT_TRUE(context) << "the game scene runs a context";
        ++levelsStarted;
        events.emplace_back();
        const size_t index = events.size() - 1;
        context->Dispatcher().AddObserver(
            [this, index](const Core::EventRecord& r) { events[index].push_back(r.type); });
        auto& in = context->GetInjector();
        tracker = in.Get<DefaultNamespace::ISmoothieGoalController>();
        userData = in.Get<Data::UserData>();
        textures = in.Get<Data::GoalTextureStorage>();
        ingredients = in.Get<Data::IngredientSettings>();
        auto& root = game->Runtime().ActiveScene()->Root();
        complete = root.GetComponentInChildren<Complete::CompleteWindowView>();
        win = root.GetComponentInChildren<Win::WinWindowView>();
        fail = root.GetComponentInChildren<Fail::LevelFailWindowView>();
    }
};

}  // namespace TestSupport
