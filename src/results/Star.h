#pragma once
#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace DefaultNamespace::Window::Win {

// A twinkle decoration: from the moment it enters the scene it shows up again and again at a
// random place of its container, turned by a random angle, every `_showDelay` seconds of game time.
class Star : public Engine::Component {
  public:
    static constexpr const char* SHOW = "show";

    // Starts another show routine (one that already runs goes on) and keeps its handle.
    void Show();
    // Stops the routine of the kept handle.
    void Hide();
    bool Running() const;

    Engine::FloatRange ShowDelay() const { return showDelay_; }
    Engine::GameObject* Container() const { return container_; }
    Engine::GameObject* StarObject() const { return star_; }
    bool InsideSphere() const { return insideSphere_; }

    void Start() override;
    // Scene fields: "_showDelay" ([min, max] seconds, default [0.75, 1]), "_animator" (path of the
    // star's Animator), "_container" and "_star" (paths), "_insideSphere" (default false).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Routine ShowRoutine();

    Engine::FloatRange showDelay_{0.75f, 1.f};
    Engine::Animator* animator_ = nullptr;
    Engine::GameObject* container_ = nullptr;
    Engine::GameObject* star_ = nullptr;
    bool insideSphere_ = false;
    Engine::RoutineHandle routine_;
};

}  // namespace DefaultNamespace::Window::Win
