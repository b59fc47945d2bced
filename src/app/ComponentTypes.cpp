/*
 * Fills a component registry with the SaveNotice type, then with the component types the game's
 * features bring.
 */
#include "app/Game.h"
#include "app/SaveNotice.h"
#include "game/GameFeatures.h"

namespace App {

void RegisterGameComponents(Engine::ComponentRegistry& registry) {
    registry.Register<SaveNotice>("SaveNotice");
    Core::FeatureRegistry features;
    DefaultNamespace::RegisterGameFeatures(features);
    features.RegisterComponents(registry);
}

}  // namespace App
