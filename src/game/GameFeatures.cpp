#include "game/GameFeatures.h"

#include "blending/BlendingFeature.h"
#include "core/window/WindowView.h"
#include "data/AtlasImage.h"
#include "data/GoalTextureStorage.h"
#include "game/GameRoot.h"
#include "meta/MetaFeature.h"
#include "results/ResultsFeature.h"
#include "selection/SelectionFeature.h"
#include "services/ServicesFeature.h"

namespace DefaultNamespace {

void RegisterGameFeatures(Core::FeatureRegistry& features) {
    features.Component<GameRoot>("GameRoot")
        .Component<SplashView>("SplashView")
        .Component<Window::WindowView>("WindowView")
        // In no scene today; kept because the game's scene data may use it (the game's rules define it).
        .Component<Data::AtlasImage>("AtlasImage");

    RegisterBlending(features);
    RegisterResults(features);
    RegisterSelection(features);
    RegisterServices(features);
    RegisterMeta(features);

    features.Service<Data::GoalTextureStorage>();
    features.View<Window::WindowView, Window::WindowMediator>();
}

}  // namespace DefaultNamespace
