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

    // Objects whose pictures are decoded ahead, off the main thread. Those shown soon (the bottom
    // panel at the game's start, the juice mask at the first pour) go before the goal's mash
    // frames; those shown later (the windows that end the level, the start screen and the drop of
    // the next level) after them, and they stay ready, decoded or uploaded, through the level.
    const std::vector<Engine::GameObject*>& ShownSoon() const { return soon_; }
    const std::vector<Engine::GameObject*>& ShownLater() const { return later_; }
    // Scene fields: "_prefetchSoon", "_prefetchLater" (object paths), optional.
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    std::unique_ptr<GameContext> context_;
    std::vector<Engine::GameObject*> soon_;
    std::vector<Engine::GameObject*> later_;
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
