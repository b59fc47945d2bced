#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "blending/ColliderDestroyer.h"
#include "blending/WaterSpawner.h"
#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"

namespace DefaultNamespace {

// How the falling juice looks; it never touches the drops' bodies or the juice rules. Each drop in
// the air is joined to the drop of its colour that left after it when that one follows within
// `_maxGap` above, and the newest drop of a running press to the spout, so that the drops of a
// press read as one stream; a drop on its own draws a tail as long as the way it travels in
// `_tailSeconds`. Where the juice surface swallows a drop, a few short-lived splash drops fly up.
class JuiceStream : public Engine::Component {
  public:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    // Scene fields: "_drops" (path: where falling drops live), "_spawner" (path of the
    // WaterSpawner), "_maxGap" (canvas units), "_surface" (path of the
    // ColliderDestroyer), "_tailTemplate" and "_splashTemplate" (paths of inactive images copied
    // under this object), "_tailSeconds", "_tailWidth" (share of the drop's width),
    // "_splashCount", "_splashSeconds", "_splashSpeed" [min, max] (canvas units per second),
    // "_splashGravity" (canvas units per second squared, downwards), "_splashSize" [min, max].
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

    // Tails and splash drops on screen now.
    size_t VisibleTails() const;
    size_t VisibleSplashes() const;

  private:
    struct Tail {
        const Engine::GameObject* drop = nullptr;
        Engine::GameObject* look = nullptr;
        Engine::Vec2 last{};
        Engine::Vec2 start{};
        bool seen = false;
    };
    struct Splash {
        Engine::GameObject* look = nullptr;
        Engine::Vec2 position{};
        Engine::Vec2 velocity{};
        float age = 0.f;
        float life = 0.f;
        float size = 0.f;
        Engine::Color color;
    };

    void OnLanded(Engine::Vec2 where, Engine::Color color);
    void UpdateTails(float dt);
    void UpdateSplashes(float dt);
    Tail& TailFor(const Engine::GameObject& drop);
    float Uniform(float min, float max);

    Engine::GameObject* drops_ = nullptr;
    WaterSpawner::WaterSpawner* spawner_ = nullptr;
    float maxGap_ = 300.f;
    std::vector<const Engine::GameObject*> live_;
    ColliderDestroyer* surface_ = nullptr;
    Engine::GameObject* tailTemplate_ = nullptr;
    Engine::GameObject* splashTemplate_ = nullptr;
    float tailSeconds_ = 0.06f;
    float tailWidth_ = 0.72f;
    int splashCount_ = 4;
    float splashSeconds_ = 0.32f;
    Engine::FloatRange splashSpeed_{180.f, 420.f};
    float splashGravity_ = 2200.f;
    Engine::FloatRange splashSize_{8.f, 16.f};
    std::vector<Tail> tails_;
    std::vector<Splash> splashes_;
    // A source of its own: the look must not take numbers from the game's random source, whose
    // sequence the rules and the replays depend on.
    std::minstd_rand random_{20240517u};
};

}  // namespace DefaultNamespace
