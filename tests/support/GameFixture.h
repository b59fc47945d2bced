#pragma once
// The one way tests open the real game: the baked assets, a real saved state in a temporary data
// folder, headless, and a small player on it. Everything that changes how the game opens is a field
// of GameSetup, set by the test where it matters; nothing else is chosen behind its back:
//   seed           Engine::Random's seed (jitter of taps, the levels' random picks)
//   assetsDir      the baked assets (the build's by default)
//   frame          seconds of one drawn frame: 1/60 or 1/144 for a display's rate; every frame runs the
//                  fixed steps its time holds, as the game's loop does
//   rewardClaimed  today's daily reward is already claimed, so the coins are what the test saved
//   firstLevel     the first scene of the app's run (the start screen waits for a tap); false: a later
//                  level, which begins by itself
//   saved          changes to the fresh saved state written before the game opens (level, coins, ...)
//   ads            the local ad network with these settings, installed before the scene opens
//   beforeOpen     devices put in place after the game is made and before its scene is built
//
//   GameFixture play;
//   ASSERT_TRUE(play.Open(GameSetup().Seed(4).Saved([](Data::UserData& u) { u.Level = 3; }))) << play.error;
//   play.Tap(play.Object("GameRoot/StartScreen"));     // press, a few pixels of wobble, release, pause
//   play.Hold(glassPoint, 1.5);                        // a finger held, lifted, the pause a hand makes
//   play.Swipe({800, 400}, {200, 400});
//   EXPECT_EQ(play.Events().Count(Data::GameEvent::LevelComplete), 1);
//
// The events of the level being played are in Events(); a new level (a reload of the game scene) starts
// a new log and runs `onScene`.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Game.h"
#include "data/FileTime.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "game/NextLevelCommand.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/storage/PreferenceStore.h"
#include "support/BuildPaths.h"
#include "support/RulesWorld.h"
#include "support/SeededOptions.h"
#include "support/TempDir.h"

namespace TestSupport {

struct GameSetup {
    std::uint64_t seed = 1;
    std::string assetsDir = BLENDORA_TEST_ASSETS;
    double frame = 1.0 / 60.0;
    bool rewardClaimed = true;
    bool firstLevel = false;
    std::function<void(Data::UserData&)> saved;
    std::optional<Sdk::LocalAdNetworkSettings> ads;
    std::function<void(App::Game&)> beforeOpen;

    // GameSetup().Seed(3).FirstLevel(true).Saved([](Data::UserData& u) { u.Level = 4; })
    GameSetup& Seed(std::uint64_t v) { return Set(seed, v); }
    GameSetup& AssetsDir(std::string v) { return Set(assetsDir, std::move(v)); }
    GameSetup& Frame(double seconds) { return Set(frame, seconds); }
    GameSetup& RewardClaimed(bool v) { return Set(rewardClaimed, v); }
    GameSetup& FirstLevel(bool v) { return Set(firstLevel, v); }
    GameSetup& Saved(std::function<void(Data::UserData&)> v) { return Set(saved, std::move(v)); }
    GameSetup& Ads(Sdk::LocalAdNetworkSettings v) { return Set(ads, std::optional(std::move(v))); }
    GameSetup& BeforeOpen(std::function<void(App::Game&)> v) { return Set(beforeOpen, std::move(v)); }

  private:
    template <class T, class V>
    GameSetup& Set(T& field, V&& v) {
        field = std::forward<V>(v);
        return *this;
    }
};

// Ad-network settings for tests: every ad fills, nothing fails, no delays, a 3-second video.
inline Sdk::LocalAdNetworkSettings QuickAds() {
    Sdk::LocalAdNetworkSettings s;
    s.rewardedVideoSeconds = 3.0;
    s.countdownText = "Reward in {0}";
    return s;
}

class GameFixture {
  public:
    GameFixture() = default;
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;
    ~GameFixture() { Close(); }

    // Writes the fresh saved state and opens the game scene; false with `error` set when it cannot.
    bool Open(GameSetup s) {
        setup = std::move(s);
        auto store = Storage::PreferenceStore::Open(data.Path());
        if (!store) return Fail("cannot open the preference store in " + data.Path());
        auto saved = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
        if (setup.rewardClaimed) saved->SetDailyRewardClaimDateTime(Data::UtcNow());
        if (setup.saved) setup.saved(*saved);
        saved->SetStore(store.get());
        if (!saved->Save()) return Fail("cannot save the player state");
        store.reset();
        return Start(setup.firstLevel);
    }
    // The game made again over the saved state as the last one left it: a later scene of a new run
    // of the game object (not the first level), with the same setup otherwise.
    bool Reopen() { return Start(false); }
    // Reloads the game scene as the next level does (at the end of a frame).
    void Reload() {
        Runtime().LoadScene(0);
        Frames(1);
    }
    void Close() {
        events_.reset();
        game.reset();
        network = nullptr;
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = true;
    }

    // --- the game as it runs now
    Engine::Runtime& Runtime() { return game->Runtime(); }
    Engine::Scene& Scene() { return *game->Runtime().ActiveScene(); }
    DefaultNamespace::GameContext& Context() { return *game->Context(); }
    Core::EventDispatcher& Dispatcher() { return Context().Dispatcher(); }
    template <class T>
    std::shared_ptr<T> Get() {
        return Context().GetInjector().template Get<T>();
    }
    // A component somewhere in the active scene (null when there is none).
    template <class T>
    T* Find() {
        return Scene().Root().GetComponentInChildren<T>();
    }
    // An object by its path from the scene root; a failure and the root when there is none.
    Engine::GameObject& Object(const std::string& path) {
        Engine::GameObject* o = Scene().Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o ? *o : Scene().Root();
    }
    // The player state as stored now.
    std::shared_ptr<Data::UserData> Saved() { return Data::UserData::Load(Runtime().Prefs()); }
    // Events of the level being played, in order.
    EventLog& Events() { return *events_; }
    const EventLog& Events() const { return *events_; }
    // Scenes opened since Open (the first one counts).
    int Levels() const { return levels_; }

    // --- time, as a display draws it
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            game->Runtime().Frame(setup.frame);
            if (game->Runtime().SceneLoads() != sceneLoads_) Attach();
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(std::ceil(s / setup.frame - 1e-6))); }
    // Frames until `done` holds, at most `maxSeconds` of them; whether it held.
    bool Until(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / setup.frame + 0.5); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    double GameTime() { return Runtime().Time().GameTime(); }

    // --- the player's hand (canvas points, y up)
    void Down(Engine::Vec2 p) { Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, p); }
    void Move(Engine::Vec2 p) { Runtime().QueuePointer(Engine::Runtime::PointerAction::Move, p); }
    void Up(Engine::Vec2 p) { Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, p); }
    // A tap: press a few pixels off the point, wobble, release 0.1 s later, then the 0.2 s a hand
    // takes before its next move.
    void Tap(Engine::Vec2 p) {
        Down({p.x + 2.f, p.y - 1.f});
        Seconds(0.05);
        Move({p.x - 2.f, p.y + 2.f});
        Seconds(0.05);
        Up({p.x + 1.f, p.y + 2.f});
        Seconds(GAP);
    }
    void Tap(const Engine::GameObject& o) { Tap(Center(o)); }
    void Tap(const char* path) { Tap(Object(path)); }
    // A finger put down on `p`, held for `seconds`, lifted, then the pause.
    void Hold(Engine::Vec2 p, double seconds) {
        Down(p);
        Seconds(seconds);
        Up(p);
        Seconds(GAP);
    }
    // A finger drawn from `from` to `to` over `seconds`, one move a frame, then lifted and the pause.
    void Swipe(Engine::Vec2 from, Engine::Vec2 to, double seconds = 0.1) {
        Down(from);
        Frames(2);
        const int steps = std::max(1, static_cast<int>(seconds / setup.frame + 0.5));
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            Frames(1);
        }
        Up(to);
        Seconds(GAP * 2.5);
    }
    // Lets the level begin as a player does: the start screen (if up) is tapped and the bottom panel
    // comes up.
    void Begin() {
        Frames(2);
        if (auto* start = Scene().Find("GameRoot/StartScreen"); start && start->ActiveSelf())
            Tap({540.f, 1100.f});
        Until([&] { return Events().Count(Data::GameEvent::BottomPanelShown) > 0; }, 2.0);
        Frames(5);
    }
    // The middle of an object's rectangle on the canvas.
    static Engine::Vec2 Center(const Engine::GameObject& o) {
        const Engine::Rect r = o.LocalRect();
        return o.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    }
    static constexpr double GAP = 0.2;  // seconds a hand rests after a release

    // Writes what the player sees to build/.../screenshots/<name>.png (and META_SHOTS, when set).
    void Shot(const std::string& name) {
        namespace fs = std::filesystem;
        Engine::HeadlessBackend backend;
        std::string why;
        if (!backend.Init(why)) {
            ADD_FAILURE() << why;
            return;
        }
        fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
        fs::create_directories(folder);
        EXPECT_TRUE(backend.Screenshot(Runtime(), (folder / (name + ".png")).string()));
        if (const char* extra = std::getenv("META_SHOTS"))
            backend.Screenshot(Runtime(), (fs::path(extra) / (name + ".png")).string());
    }

    GameSetup setup;
    TempDir data;
    std::unique_ptr<App::Game> game;
    Sdk::LocalAdNetwork* network = nullptr;  // the installed local ad network, when setup.ads is set
    std::function<void()> onScene;           // runs after each scene opens, the first one too
    std::string error;

  private:
    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }
    bool Start(bool firstLevel) {
        events_.reset();
        game.reset();
        network = nullptr;
        DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel = firstLevel;
        const auto options = SeededOptions(data.Path(), setup.seed, setup.assetsDir);
        game = App::Game::Create(options, error);
        if (!game) return false;
        if (setup.beforeOpen) setup.beforeOpen(*game);
        if (setup.ads && !game->Runtime().GetService<Sdk::AdNetwork>())
            network = &Sdk::LocalAdNetwork::Install(game->Runtime(), *setup.ads, 5);
        if (!game->Open(App::Game::GAME_SCENE)) return Fail("the game scene does not open");
        if (!game->Context()) return Fail("the game scene runs no context");
        levels_ = 0;
        Attach();
        return true;
    }
    void Attach() {
        sceneLoads_ = game->Runtime().SceneLoads();
        events_.reset();
        if (!game->Context()) return;
        ++levels_;
        events_ = std::make_unique<EventLog>(game->Context()->Dispatcher());
        if (onScene) onScene();
    }

    std::unique_ptr<EventLog> events_;
    int sceneLoads_ = 0;
    int levels_ = 0;
};

}  // namespace TestSupport
