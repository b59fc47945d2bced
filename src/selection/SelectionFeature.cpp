/*
 * Makes the ingredient choice known to the framework: its scene components, the tutorial service
 * and the view and mediator pairs.
 */
#include "selection/SelectionFeature.h"

#include "selection/HintView.h"
#include "selection/HintWindowView.h"
#include "selection/IngredientCarouselView.h"
#include "selection/SwipeDetector.h"
#include "selection/TabsView.h"
#include "selection/TutorialController.h"

namespace DefaultNamespace {

void RegisterSelection(Core::FeatureRegistry& features) {
    // Each string is the name a component is registered under, separate from its C++ type:
    // Tab::Tab goes by "Tab". Renaming a class should leave its string alone.
    features.Component<IngredientItem>("IngredientItem")
        .Component<IngredientLock>("IngredientLock")
        .Component<IngredientPage>("IngredientPage")
        .Component<IngredientCarouselView>("IngredientCarouselView")
        // In no scene today; kept because the game's scene data may use it (the game's rules define it).
        .Component<SwipeDetector>("SwipeDetector")
        .Component<Tab::Tab>("Tab")
        .Component<TabsView>("TabsView")
        .Component<HintView>("HintView")
        .Component<Window::Hint::HintWindowView>("HintWindowView");
    features.Service<ITutorialController, TutorialController>();
    // Each view needs its mediator here, since the views only raise signals and hold no game
    // rules.
    features.View<IngredientCarouselView, IngredientCarouselMediator>()
        .View<TabsView, TabsMediator>()
        .View<HintView, HintMediator>()
        .View<Window::Hint::HintWindowView, Window::Hint::HintWindowMediator>();
}

}  // namespace DefaultNamespace
