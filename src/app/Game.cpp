/*
 * Builds the running game out of its parts and takes it down again. Create opens the data folder,
 * the preference store and the assets in turn, then makes the runtime on top of them and hands it
 * callbacks that turn a scene name into a scene read from JSON. MakeDevices registers the logs,
 * network and other services with that runtime as raw pointers, so the Game owns them and must
 * keep them alive until the runtime is gone. Open is called on the finished Game to load a scene,
 * and Context then reaches into whichever scene is active.
 */
#include "app/Game.h"

#include <filesystem>

#include "game/GameContext.h"
#include "game/GameRoot.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace App {
namespace {

// The path is relative to the asset folder: "game" gives "scenes/game.json", the file Create
// insists on.
std::string SceneFile(const std::string& name) {
    return "scenes/" + name + ".json";
}

// Shows reminders that came due while the game runs (window build).
class ReminderPoller : public Engine::Component {
  public:
    static constexpr double POLL_SECONDS = 15.0;
    explicit ReminderPoller(Sdk::DesktopNotifier& notifier) : notifier_(notifier) {}
    void Update() override {
        const double now = GetRuntime().Time().RealtimeSinceStartup();
        if (now < next_) return;
        // Counted from now, not from the missed due time, so a long stall leads to one poll and no
        // catching up: a poll at 40.0 makes the next due at 55.0. Since next_ starts at 0, the
        // first Update polls at once.
        next_ = now + POLL_SECONDS;
        notifier_.Poll();
    }

  private:
    // Borrowed from the Game, whose destructor ends the runtime, and this component with it,
    // before the notifier goes.
    Sdk::DesktopNotifier& notifier_;
    double next_ = 0.0;
};

}  // namespace

// Returns null with a reason in `error` at the first step that fails; whatever was already built
// is released with the local `game`.
std::unique_ptr<Game> Game::Create(const GameOptions& options, std::string& error) {
    std::unique_ptr<Game> game(new Game());
    std::string why;
    if (!Storage::DataFolder::Ensure(options.dataDir, &why)) {
        // The error_code overloads keep these checks from throwing, so a bad path still ends in a
        // message. `why` is used unless the path exists and is no folder.
        std::error_code ec;
        const bool exists = std::filesystem::exists(options.dataDir, ec);
        error = "cannot create the data folder " + Engine::TextPrefix(options.dataDir, 160) + ": " +
                (exists && !std::filesystem::is_directory(options.dataDir, ec) ? "it is a file, not a folder"
                                                                               : why);
        return nullptr;
    }
    game->dataFolder_ = std::make_unique<Storage::DataFolder>(options.dataDir);
    game->prefs_ = Storage::PreferenceStore::Open(options.dataDir, options.storeBusyWaitMs);
    if (!game->prefs_) {
        error = "cannot open the preference store in " + options.dataDir;
        return nullptr;
    }
    game->assets_ = std::make_unique<Engine::Assets>(options.assetsDir);
    if (!game->assets_->Exists("scenes/game.json")) {
        error = "no game assets in " + options.assetsDir + " (scenes/game.json is missing)";
        return nullptr;
    }
    if (options.seeded) Engine::Random::Seed(options.seed);
    game->runtime_ = std::make_unique<Engine::Runtime>(*game->assets_, *game->prefs_, *game->dataFolder_);
    game->registry_ = Engine::ComponentRegistry::WithEngineComponents();
    RegisterGameComponents(game->registry_);
    if (!game->registry_.Refused().empty()) {
        error = game->registry_.Refused();
        return nullptr;
    }
    // Build index 0 is the game scene: every NextLevel reloads it.
    game->runtime_->SetBuildScenes({GAME_SCENE, SPLASH_SCENE});
    // The callbacks hold the plain pointer because `game` is moved out to the caller; the object
    // itself stays at the same address and owns the runtime that calls them.
    Game* raw = game.get();
    game->runtime_->SetSceneFactory([raw](Engine::Runtime& rt, const std::string& name, int index) {
        return raw->BuildScene(rt, name, index);
    });
    game->runtime_->SetScenePictures([raw](const std::string& name) {
        return Engine::PicturesShownFirst(*raw->assets_, *raw->assets_->LoadJsonShared(SceneFile(name)));
    });
    game->MakeDevices(options);
    return game;
}

void Game::MakeDevices(const GameOptions& options) {
    Engine::Runtime& rt = *runtime_;
    const std::string& folder = options.dataDir;
    if (options.fileLog) {
        fileLog_ = std::make_unique<Engine::FileLog>(folder, [&rt] {
            // Asked for through the runtime at call time, as the active scene changes; without one
            // the name is empty.
            Engine::Scene* scene = rt.ActiveScene();
            return Engine::FileLog::Where{rt.Time().FrameCount(), scene ? scene->Name() : std::string()};
        });
        rt.SetService<Engine::FileLog>(fileLog_.get());
    }
    eventLog_ = std::make_shared<Sdk::EventLog>(folder);
    analytics_ = std::make_unique<Sdk::LocalAnalytics>(eventLog_);
    attribution_ = std::make_unique<Sdk::LocalAttribution>(eventLog_);
    social_ = std::make_unique<Sdk::LocalSocial>(eventLog_, rt.MainThread());
    clock_ = std::make_unique<Sdk::SystemLocalClock>();
    // Keeps to the order clock first, since the scheduler is made from *clock_.
    scheduler_ = Sdk::DeviceNotificationScheduler(folder, *clock_);
    if (options.window)
        urlOpener_ = std::make_unique<Sdk::SdlUrlOpener>();
    else
        urlOpener_ = std::make_unique<Sdk::RecordingUrlOpener>();
    reachability_ = std::make_unique<Net::SystemReachability>();
    http_ = std::make_unique<Net::DeviceHttpClient>(rt.MainThread());
    rt.SetService<Sdk::Analytics>(analytics_.get());
    rt.SetService<Sdk::Attribution>(attribution_.get());
    rt.SetService<Sdk::Social>(social_.get());
    rt.SetService<Sdk::LocalClock>(clock_.get());
    rt.SetService<Sdk::NotificationScheduler>(scheduler_.get());
    rt.SetService<Sdk::UrlOpener>(urlOpener_.get());
    rt.SetService<Net::Reachability>(reachability_.get());
    rt.SetService<Net::HttpClient>(http_.get());
    // Another kind of scheduler gives null here, and then there is neither notifier nor poller.
    auto* local = dynamic_cast<Sdk::LocalNotificationScheduler*>(scheduler_.get());
    if (local && (options.window || options.replayOfWindow)) {
        notifier_ = std::make_unique<Sdk::DesktopNotifier>(*local, options.window);
        Engine::GameObject& poller = rt.PersistentScene().Root().CreateChild("ReminderPoller");
        poller.AddComponent<ReminderPoller>(*notifier_);
        rt.DontDestroyOnLoad(poller);
    }
}

Game::~Game() {
    // The HTTP worker stops first (it hands results to the runtime); then scenes end (and with them
    // every context) before the devices, the store and the assets go.
    http_.reset();
    // The log's lines are stamped from the runtime: the log stops asking before it goes.
    if (fileLog_) fileLog_->EndWhere();
    runtime_.reset();
    fileLog_.reset();
}

std::unique_ptr<Engine::Scene> Game::BuildScene(Engine::Runtime& rt, const std::string& name, int index) {
    const std::string file = SceneFile(name);
    auto scene = std::make_unique<Engine::Scene>(rt, name, index);
    Engine::SceneReader reader(*scene, *assets_, registry_, file);
    reader.Build(*assets_->LoadJsonShared(file));
    return scene;
}

bool Game::Open(const std::string& sceneName) {
    // Set only once the overlay has been built, so later calls go straight to loading the scene.
    if (!overlayBuilt_) {
        // The notice overlay lives for the whole run, above every scene.
        try {
            Engine::SceneReader reader(runtime_->PersistentScene(), *assets_, registry_, NOTICE_FILE);
            reader.Build(assets_->LoadJson(NOTICE_FILE));
        } catch (const std::exception& e) {
            Engine::Log::Error(e.what());
            return false;
        }
        overlayBuilt_ = true;
    }
    return runtime_->LoadSceneNow(sceneName);
}

// Looked up afresh on each call, because a context ends with its scene: don't keep the pointer
// across a scene load. Null when no scene is active or it has no GameRoot.
DefaultNamespace::GameContext* Game::Context() {
    auto* scene = runtime_->ActiveScene();
    if (!scene) return nullptr;
    auto* root = scene->Root().GetComponentInChildren<DefaultNamespace::GameRoot>();
    return root ? root->Context() : nullptr;
}

}  // namespace App
