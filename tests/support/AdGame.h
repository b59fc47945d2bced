#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/Game.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "game/NextLevelCommand.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/storage/PreferenceStore.h"
#include "services/AdNetworkController.h"
#include "services/AdsView.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace TestSupport {

// Ad-network settings for tests: every ad fills, nothing fails, no delays, a 3-second video.
inline Sdk::LocalAdNetworkSettings QuickAds() {
    Sdk::LocalAdNetworkSettings s;
    s.rewardedVideoSeconds = 3.0;
    s.countdownText = "Reward in {0}";
    return s;
}

// The real game over the baked assets and a temp data folder, with the local ad network
// installed in its persistent scene, played frame by frame at 60 Hz.
class AdGame {
  public:
    static constexpr double FRAME = 1.0 / 60.0;

    // Saves a fresh player state with the given Ads flag (and Sound flag), then opens the game scene.
    bool Start(const Sdk::LocalAdNetworkSettings& settings, bool ads = true, bool sound = true) {
        {
            auto store = Storage::PreferenceStore::Open(data.Path());
            if (!store) return false;
            auto saved = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
            saved->Ads = ads;
            saved->Sound = sound;
            saved->SetStore(store.get());
            if (!saved->Save()) return false;
        }
        // A later level of the run: it starts by itself, without the start screen.
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = false;
        App::GameOptions options;
        options.assetsDir = BLENDORA_TEST_ASSETS;
        options.dataDir = data.Path();
        options.seed = 11;
        options.seeded = true;
        std::string error;
        game = App::Game::Create(options, error);
        if (!game) return false;
        BeforeOpen();
        // The local ad network, unless BeforeOpen put another SDK in place.
        if (!game->Runtime().GetService<Sdk::AdNetwork>())
            network = &Sdk::LocalAdNetwork::Install(game->Runtime(), settings, 5);
        return game->Open(App::Game::GAME_SCENE);
    }
    virtual ~AdGame() {
        game.reset();
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = true;
    }
    // Hook for devices that must be in place before the scene is built.
    virtual void BeforeOpen() {}

    Engine::Runtime& Runtime() { return game->Runtime(); }
    DefaultNamespace::GameContext& Context() { return *game->Context(); }
    Core::EventDispatcher& Dispatcher() { return Context().Dispatcher(); }
    Ads::AdNetworkController& Controller() { return Ads::AdNetworkController::Instance(Runtime()); }
    Ads::AdsView& View() { return *Runtime().ActiveScene()->Root().GetComponentInChildren<Ads::AdsView>(); }
    // The player state as stored now.
    std::shared_ptr<Data::UserData> Saved() { return Data::UserData::Load(Runtime().Prefs()); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Runtime().Tick(FRAME);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / FRAME + 0.5)); }
    // Reloads the game scene as the next level does (at the end of a frame).
    void Reload() {
        Runtime().LoadScene(0);
        Frames(1);
    }
    // A player's tap on an object's centre: press, a few frames of holding, release.
    void Tap(const Engine::GameObject& target) { TapAt(Centre(target)); }
    static Engine::Vec2 Centre(const Engine::GameObject& o) {
        const Engine::Rect r = o.LocalRect();
        return o.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    }
    void TapAt(Engine::Vec2 point) {
        Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, point);
        Frames(6);
        Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, point + Engine::Vec2{3.f, -2.f});
        Frames(1);
    }

    LogCapture log;
    TempDir data;
    std::unique_ptr<App::Game> game;
    Sdk::LocalAdNetwork* network = nullptr;
};

}  // namespace TestSupport
