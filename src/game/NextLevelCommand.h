#pragma once
#include "core/framework/Mediation.h"
#include "platform/engine/Runtime.h"

namespace DefaultNamespace::Commands {

// Ends the level: asks for an interstitial and reloads the game scene, which builds a fresh context.
class NextLevelCommand : public Core::Command {
  public:
    // True until the first NextLevel of the app's run.
    static bool IsFirstLevel;

    void Inject(Core::Injector& in) { runtime_ = in.Get<Engine::Runtime>().get(); }
    void Execute() override;

  private:
    Engine::Runtime* runtime_ = nullptr;
};

}  // namespace DefaultNamespace::Commands
