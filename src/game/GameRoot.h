#pragma once
#include <memory>
#include <vector>

#include "core/framework/Context.h"
#include "platform/engine/GameObject.h"

namespace DefaultNamespace {

class GameContext;

// The game scene's root object: it creates the level's context and keeps it until the scene ends.
class GameRoot : public Engine::Component {
  public:
    GameRoot();
    ~GameRoot() override;
    void Awake() override;
    void OnDestroy() override;
    GameContext* Context() const { return context_.get(); }

    // Objects that are hidden when the level starts and shown soon after (the bottom panel at the
    // game's start, the juice mask at the first pour, the windows that end the level): their
    // pictures are decoded ahead, off the main thread, when the level starts.
    const std::vector<Engine::GameObject*>& PrefetchedObjects() const { return prefetched_; }
    // Scene field: "_prefetchPictures" (object paths), optional.
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    std::unique_ptr<GameContext> context_;
    std::vector<Engine::GameObject*> prefetched_;
};

// The splash scene: when its show animation has ended (animation event "OnShown") it loads the
// scene named by `_mainScene`.
class SplashView : public Engine::Component {
  public:
    const std::string& MainScene() const { return mainScene_; }
    void OnShown();
    void OnAnimationEvent(const std::string& method) override;
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    std::string mainScene_;
};

}  // namespace DefaultNamespace
