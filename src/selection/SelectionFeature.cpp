#include "selection/SelectionFeature.h"

#include "selection/TutorialController.h"

namespace DefaultNamespace {

void RegisterSelection(Core::FeatureRegistry& features) {
    features.Service<ITutorialController, TutorialController>();
}

}  // namespace DefaultNamespace
