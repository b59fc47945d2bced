#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/framework/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture.h"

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
// scene named by `_mainScene`. From its start the pictures that scene shows as it opens are
// decoded off the main thread and uploaded ahead, one a frame; those not decoded by the end of the
// animation are decoded then, so the main scene's first frame decodes none of them.
class SplashView : public Engine::Component {
  public:
    const std::string& MainScene() const { return mainScene_; }
    void Start() override;
    void OnShown();
    void OnAnimationEvent(const std::string& method) override;
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    std::string mainScene_;
    std::vector<Engine::TexturePtr> pictures_;
};

}  // namespace DefaultNamespace
