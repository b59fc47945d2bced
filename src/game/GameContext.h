#pragma once
#include "core/framework/Context.h"

namespace DefaultNamespace {

// The level's context: binds the saved state, the settings assets and the services, pairs views
// with mediators and events with commands, and launches the level.
class GameContext : public Core::Context {
  public:
    explicit GameContext(Engine::GameObject& root);

  protected:
    void MapBindings() override;
    void Launch() override;
};

}  // namespace DefaultNamespace
