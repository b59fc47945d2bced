#include "app/Game.h"
#include "app/SaveNotice.h"
#include "blending/ColliderDestroyer.h"
#include "blending/GoalView.h"
#include "blending/Mark.h"
#include "blending/ProgressView.h"
#include "blending/SmoothieView.h"
#include "blending/WaterSpawner.h"
#include "core/game/GameRoot.h"
#include "core/window/WindowView.h"
#include "data/AtlasImage.h"

namespace App {

void RegisterGameComponents(Engine::ComponentRegistry& registry) {
    registry.Register<DefaultNamespace::GameRoot>("GameRoot");
    registry.Register<SaveNotice>("SaveNotice");
    registry.Register<DefaultNamespace::SplashView>("SplashView");
    registry.Register<DefaultNamespace::Window::WindowView>("WindowView");
    registry.Register<Data::AtlasImage>("AtlasImage");
    registry.Register<DefaultNamespace::SmoothieView>("SmoothieView");
    registry.Register<DefaultNamespace::Mark>("Mark");
    registry.Register<DefaultNamespace::WaterSpawner::WaterSpawner>("WaterSpawner");
    registry.Register<DefaultNamespace::ColliderDestroyer>("ColliderDestroyer");
    registry.Register<DefaultNamespace::GoalView>("GoalView");
    registry.Register<DefaultNamespace::ProgressView>("ProgressView");
}

}  // namespace App
