#pragma once
// The real game scene over a saved state of our choosing, driven by pointer input as a person
// drives it: taps with a few pixels of jitter and a pause after every release, drags over frames.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "data/FileTime.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "game/NextLevelCommand.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"
#include "support/RulesWorld.h"
#include "support/TempDir.h"

namespace TestSupport {

class GameScene {
  public:
    double frame = 1.0 / 60.0;
    // Runs after the game is made and before its scene opens (devices such as an ad network).
    std::function<void(App::Game&)> beforeOpen;

    // Opens the game scene over a fresh saved state (today's reward claimed) changed by `edit`.
    // `firstOfRun` decides whether it is the first scene of the app's run (the start screen waits).
    bool Open(const std::function<void(Data::UserData&)>& edit = {}, bool firstOfRun = false) {
        {
            auto store = Storage::PreferenceStore::Open(dir.Path());
            if (!store) return false;
            auto saved = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
            // Today's daily reward is already claimed, so the balance is what the test set.
            saved->SetDailyRewardClaimDateTime(Data::UtcNow());
            if (edit) edit(*saved);
            saved->SetStore(store.get());
            if (!saved->Save()) return false;
        }
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = firstOfRun;
        return Start();
    }
    // The next scene over the saved state as the last one left it (not the first of the run).
    bool Reopen() {
        events.reset();
        game.reset();
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = false;
        return Start();
    }
    bool Start() {
        App::GameOptions options;
        options.assetsDir = BLENDORA_TEST_ASSETS;
        options.dataDir = dir.Path();
        options.seed = 3;
        options.seeded = true;
        std::string error;
        game = App::Game::Create(options, error);
        if (!game) return false;
        if (beforeOpen) beforeOpen(*game);
        if (!game->Open(App::Game::GAME_SCENE)) return false;
        context = game->Context();
        if (!context) return false;
        events = std::make_unique<EventLog>(context->Dispatcher());
        return true;
    }
    ~GameScene() {
        events.reset();
        game.reset();
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = true;
    }

    Engine::Runtime& Runtime() { return game->Runtime(); }
    Engine::Scene& Scene() { return *game->Runtime().ActiveScene(); }
    template <class T>
    T* Find() {
        return Scene().Root().GetComponentInChildren<T>();
    }
    template <class T>
    std::shared_ptr<T> Get() {
        return context->GetInjector().Get<T>();
    }
    Core::EventDispatcher& Dispatcher() { return context->Dispatcher(); }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) game->Runtime().Tick(frame);
    }
    void Seconds(double s) { Tick(static_cast<int>(s / frame + 0.5)); }
    void Down(Engine::Vec2 p) { game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, p); }
    void Move(Engine::Vec2 p) { game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Move, p); }
    void Up(Engine::Vec2 p) { game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, p); }
    // Press, wobble by a few pixels, release, then the short pause a hand makes.
    void Tap(Engine::Vec2 p) {
        Down({p.x + 2.f, p.y - 1.f});
        Tick(3);
        Move({p.x - 2.f, p.y + 2.f});
        Tick(3);
        Up({p.x + 1.f, p.y + 2.f});
        Tick(12);
    }
    void Tap(const Engine::GameObject& o) { Tap(Center(o)); }
    // The middle of an object's rectangle on the canvas.
    static Engine::Vec2 Center(const Engine::GameObject& o) {
        const Engine::Rect r = o.LocalRect();
        return o.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    }
    // A drag from `from` to `to` in `steps` moves, one per frame, then the pause.
    void Drag(Engine::Vec2 from, Engine::Vec2 to, int steps = 6) {
        Down(from);
        Tick(2);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            Tick(1);
        }
        Up(to);
        Tick(30);
    }
    // Lets the level begin: the start screen (if up) is tapped and the bottom panel comes up.
    void Begin() {
        Tick(2);
        if (auto* start = Scene().Find("GameRoot/StartScreen"); start && start->ActiveSelf())
            Tap({540.f, 1100.f});
        for (int i = 0; i < 120 && events->Count(Data::GameEvent::BottomPanelShown) == 0; ++i) Tick();
        Tick(5);
    }

    TempDir dir;
    std::unique_ptr<App::Game> game;
    DefaultNamespace::GameContext* context = nullptr;
    std::unique_ptr<EventLog> events;
};

}  // namespace TestSupport
