#include "app/Game.h"
#include "game/GameFeatures.h"

namespace App {

void RegisterGameComponents(Engine::ComponentRegistry& registry) {
    Core::FeatureRegistry features;
    DefaultNamespace::RegisterGameFeatures(features);
    features.RegisterComponents(registry);
}

}  // namespace App
