#pragma once
// The real game scene with the local ad network in its persistent scene, over a saved state of
// our choosing, for the meta screens: taps with a few pixels of jitter and a pause after every
// release, frames at a chosen display rate, and headless screenshots of what the player sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "game/NextLevelCommand.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/storage/PreferenceStore.h"
#include "support/RulesWorld.h"
#include "support/TempDir.h"

namespace TestSupport {

class MetaScene {
  public:
    double frame = 1.0 / 60.0;

    // Opens a later level of the run (no start screen) over a fresh state changed by `edit`.
    // Ads are off unless `edit` turns them on, so no interstitial covers the screens.
    bool Open(const std::function<void(Data::UserData&)>& edit = {},
              Sdk::LocalAdNetworkSettings ads = Quick()) {
        {
            auto store = Storage::PreferenceStore::Open(dir.Path());
            if (!store) return false;
            auto saved = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
            saved->Ads = false;
            if (edit) edit(*saved);
            saved->SetStore(store.get());
            if (!saved->Save()) return false;
        }
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = false;
        App::GameOptions options;
        options.assetsDir = BLENDORA_TEST_ASSETS;
        options.dataDir = dir.Path();
        options.seed = 7;
        options.seeded = true;
        std::string error;
        game = App::Game::Create(options, error);
        if (!game) return false;
        network = &Sdk::LocalAdNetwork::Install(game->Runtime(), ads, 5);
        if (!game->Open(App::Game::GAME_SCENE)) return false;
        context = game->Context();
        if (!context) return false;
        events = std::make_unique<EventLog>(context->Dispatcher());
        Seconds(1.5);  // the level starts by itself and the panels come up
        return true;
    }
    static Sdk::LocalAdNetworkSettings Quick() {
        Sdk::LocalAdNetworkSettings s;
        s.rewardedVideoSeconds = 3.0;
        return s;
    }
    ~MetaScene() {
        events.reset();
        game.reset();
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = true;
    }

    Engine::Runtime& Runtime() { return game->Runtime(); }
    Engine::Scene& Scene() { return *game->Runtime().ActiveScene(); }
    Engine::GameObject& Object(const std::string& path) {
        Engine::GameObject* o = Scene().Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o ? *o : Scene().Root();
    }
    template <class T>
    T& Find() {
        T* c = Scene().Root().GetComponentInChildren<T>();
        if (!c) ADD_FAILURE() << "no component in the scene";
        return *c;
    }
    template <class T>
    std::shared_ptr<T> Get() {
        return context->GetInjector().Get<T>();
    }
    Core::EventDispatcher& Dispatcher() { return context->Dispatcher(); }
    // The player state as stored now.
    std::shared_ptr<Data::UserData> Saved() { return Data::UserData::Load(Runtime().Prefs()); }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) game->Runtime().Tick(frame);
    }
    void Seconds(double s) { Tick(static_cast<int>(s / frame + 0.5)); }
    bool TickUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / frame + 0.5); ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // Press, wobble by a few pixels, release, then the short pause a hand makes.
    void TapAt(Engine::Vec2 p) {
        auto& rt = game->Runtime();
        rt.QueuePointer(Engine::Runtime::PointerAction::Down, {p.x + 2.f, p.y - 1.f});
        Seconds(0.05);
        rt.QueuePointer(Engine::Runtime::PointerAction::Move, {p.x - 2.f, p.y + 2.f});
        Seconds(0.05);
        rt.QueuePointer(Engine::Runtime::PointerAction::Up, {p.x + 1.f, p.y + 2.f});
        Seconds(0.2);
    }
    void Tap(const Engine::GameObject& o) {
        const Engine::Rect r = o.LocalRect();
        TapAt(o.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f}));
    }
    void Tap(const std::string& path) { Tap(Object(path)); }

    // Writes what the player sees to build/.../screenshots/<name>.png (and META_SHOTS, when set).
    void Shot(const std::string& name) {
        namespace fs = std::filesystem;
        Engine::HeadlessBackend backend;
        std::string error;
        if (!backend.Init(error)) {
            ADD_FAILURE() << error;
            return;
        }
        fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
        fs::create_directories(folder);
        EXPECT_TRUE(backend.Screenshot(game->Runtime(), (folder / (name + ".png")).string()));
        if (const char* extra = std::getenv("META_SHOTS"))
            backend.Screenshot(game->Runtime(), (fs::path(extra) / (name + ".png")).string());
    }

    TempDir dir;
    std::unique_ptr<App::Game> game;
    DefaultNamespace::GameContext* context = nullptr;
    std::unique_ptr<EventLog> events;
    Sdk::LocalAdNetwork* network = nullptr;
};

}  // namespace TestSupport
