#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/FileLog.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/NotificationScheduler.h"
#include "platform/sdk/Social.h"
#include "platform/sdk/System.h"
#include "platform/storage/PreferenceStore.h"

namespace DefaultNamespace {
class GameContext;
}

namespace App {

struct GameOptions {
    std::string assetsDir;  // the baked asset folder
    std::string dataDir;    // where prefs.db and other saved files live
    std::uint64_t seed = 0;
    bool seeded = false;
    // The window build: links open in the system, delivered reminders show on the desktop.
    bool window = false;
    // A replay of a window run: the window build's reminder poller runs as it did, but nothing
    // reaches the desktop (no link opened, no reminder shown).
    bool replayOfWindow = false;
    // Writes the engine log to a file in the data folder.
    bool fileLog = true;
    // How long a read or write waits for another program that holds prefs.db.
    int storeBusyWaitMs = Storage::PreferenceStore::DEFAULT_BUSY_WAIT_MS;
};

// The whole game over one engine runtime: the asset folder, the preference store, the scene set
// (build index 0 is the game scene; the app opens on the splash, which leads to it by name) and the
// builder that makes scenes from assets/scenes/<name>.json with every component type registered.
class Game {
  public:
    // Returns nullptr with a one-line reason in `error` when the data folder or store cannot be opened.
    static std::unique_ptr<Game> Create(const GameOptions& options, std::string& error);
    ~Game();

    Engine::Runtime& Runtime() { return *runtime_; }
    Engine::Assets& Assets() { return *assets_; }
    Storage::PreferenceStore& Prefs() { return *prefs_; }
    const Engine::ComponentRegistry& Registry() const { return registry_; }

    // Loads a scene by name now (the first scene of the run). False when it cannot be built.
    bool Open(const std::string& sceneName);
    // The context of the active game scene, if one runs.
    DefaultNamespace::GameContext* Context();

    static constexpr const char* SPLASH_SCENE = "splash";
    static constexpr const char* GAME_SCENE = "game";
    // The persistent overlay (the failed-save notice), built before the first scene.
    static constexpr const char* NOTICE_FILE = "scenes/notice.json";

  private:
    Game() = default;
    std::unique_ptr<Engine::Scene> BuildScene(Engine::Runtime& rt, const std::string& name, int index);
    void MakeDevices(const GameOptions& options);

    std::unique_ptr<Engine::Assets> assets_;
    std::unique_ptr<Storage::DataFolder> dataFolder_;
    std::unique_ptr<Storage::PreferenceStore> prefs_;
    std::unique_ptr<Engine::Runtime> runtime_;
    Engine::ComponentRegistry registry_;
    // The local stand-ins for the device's services, registered on the runtime by type.
    std::unique_ptr<Engine::FileLog> fileLog_;
    std::shared_ptr<Sdk::EventLog> eventLog_;
    std::unique_ptr<Sdk::LocalAnalytics> analytics_;
    std::unique_ptr<Sdk::LocalAttribution> attribution_;
    std::unique_ptr<Sdk::LocalSocial> social_;
    std::unique_ptr<Sdk::SystemLocalClock> clock_;
    std::unique_ptr<Sdk::NotificationScheduler> scheduler_;
    std::unique_ptr<Sdk::DesktopNotifier> notifier_;
    std::unique_ptr<Sdk::UrlOpener> urlOpener_;
    std::unique_ptr<Net::SystemReachability> reachability_;
    std::unique_ptr<Net::DeviceHttpClient> http_;
    bool overlayBuilt_ = false;
};

// Registers every game component type under the name the scene files use.
void RegisterGameComponents(Engine::ComponentRegistry& registry);

}  // namespace App
