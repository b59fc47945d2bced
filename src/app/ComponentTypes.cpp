#include "app/Game.h"
#include "core/game/GameRoot.h"
#include "core/window/WindowView.h"

namespace App {

void RegisterGameComponents(Engine::ComponentRegistry& registry) {
    registry.Register<DefaultNamespace::GameRoot>("GameRoot");
    registry.Register<DefaultNamespace::SplashView>("SplashView");
    registry.Register<DefaultNamespace::Window::WindowView>("WindowView");
}

}  // namespace App
