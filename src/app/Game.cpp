#include "app/Game.h"

#include "game/GameContext.h"
#include "game/GameRoot.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace App {

std::unique_ptr<Game> Game::Create(const GameOptions& options, std::string& error) {
    std::unique_ptr<Game> game(new Game());
    if (!Storage::DataFolder::Ensure(options.dataDir)) {
        error = "cannot create the data folder " + options.dataDir;
        return nullptr;
    }
    game->dataFolder_ = std::make_unique<Storage::DataFolder>(options.dataDir);
    game->prefs_ = Storage::PreferenceStore::Open(options.dataDir);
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
    // Build index 0 is the game scene: every NextLevel reloads it.
    game->runtime_->SetBuildScenes({GAME_SCENE, SPLASH_SCENE});
    Game* raw = game.get();
    game->runtime_->SetSceneFactory([raw](Engine::Runtime& rt, const std::string& name, int index) {
        return raw->BuildScene(rt, name, index);
    });
    return game;
}

Game::~Game() {
    // Scenes end (and with them every context) before the store and the assets go.
    runtime_.reset();
}

std::unique_ptr<Engine::Scene> Game::BuildScene(Engine::Runtime& rt, const std::string& name, int index) {
    const std::string file = "scenes/" + name + ".json";
    auto scene = std::make_unique<Engine::Scene>(rt, name, index);
    Engine::SceneReader reader(*scene, *assets_, registry_, file);
    reader.Build(*assets_->LoadJsonShared(file));
    return scene;
}

bool Game::Open(const std::string& sceneName) {
    return runtime_->LoadSceneNow(sceneName);
}

DefaultNamespace::GameContext* Game::Context() {
    auto* scene = runtime_->ActiveScene();
    if (!scene) return nullptr;
    auto* root = scene->Root().GetComponentInChildren<DefaultNamespace::GameRoot>();
    return root ? root->Context() : nullptr;
}

}  // namespace App
