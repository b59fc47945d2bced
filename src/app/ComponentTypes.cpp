#include "app/Game.h"
#include "blending/ColliderDestroyer.h"
#include "blending/GoalView.h"
#include "blending/Mark.h"
#include "blending/ProgressView.h"
#include "blending/SmoothieView.h"
#include "blending/WaterSpawner.h"
#include "core/game/GameRoot.h"
#include "core/window/WindowView.h"
#include "data/AtlasImage.h"
#include "meta/HudViews.h"
#include "selection/HintView.h"
#include "selection/IngredientCarouselView.h"
#include "selection/SwipeDetector.h"
#include "selection/TabsView.h"

namespace App {

void RegisterGameComponents(Engine::ComponentRegistry& registry) {
    registry.Register<DefaultNamespace::GameRoot>("GameRoot");
    registry.Register<DefaultNamespace::SplashView>("SplashView");
    registry.Register<DefaultNamespace::Window::WindowView>("WindowView");
    registry.Register<Data::AtlasImage>("AtlasImage");
    registry.Register<DefaultNamespace::SmoothieView>("SmoothieView");
    registry.Register<DefaultNamespace::Mark>("Mark");
    registry.Register<DefaultNamespace::WaterSpawner::WaterSpawner>("WaterSpawner");
    registry.Register<DefaultNamespace::ColliderDestroyer>("ColliderDestroyer");
    registry.Register<DefaultNamespace::GoalView>("GoalView");
    registry.Register<DefaultNamespace::ProgressView>("ProgressView");
    registry.Register<DefaultNamespace::IngredientItem>("IngredientItem");
    registry.Register<DefaultNamespace::IngredientLock>("IngredientLock");
    registry.Register<DefaultNamespace::IngredientPage>("IngredientPage");
    registry.Register<DefaultNamespace::IngredientCarouselView>("IngredientCarouselView");
    registry.Register<DefaultNamespace::SwipeDetector>("SwipeDetector");
    registry.Register<DefaultNamespace::Tab::Tab>("Tab");
    registry.Register<DefaultNamespace::TabsView>("TabsView");
    registry.Register<DefaultNamespace::HintView>("HintView");
    registry.Register<DefaultNamespace::Coins::CoinsView>("CoinsView");
    registry.Register<DefaultNamespace::SidePanel::SidePanelView>("SidePanelView");
    registry.Register<DefaultNamespace::Panel::Bottom::BottomPanelView>("BottomPanelView");
    registry.Register<DefaultNamespace::StartWindowView>("StartWindowView");
}

}  // namespace App
