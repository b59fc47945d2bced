/*
 * Registers the blending types in three steps: components under string names, the goal controller
 * as a service behind its interface, and views paired with their mediators.
 */
#include "blending/BlendingFeature.h"

#include "blending/ColliderDestroyer.h"
#include "blending/GoalView.h"
#include "blending/JuiceStream.h"
#include "blending/Mark.h"
#include "blending/ProgressView.h"
#include "blending/SmoothieGoalController.h"
#include "blending/SmoothieView.h"
#include "blending/WaterSpawner.h"

namespace DefaultNamespace {

void RegisterBlending(Core::FeatureRegistry& features) {
    features.Component<SmoothieView>("SmoothieView")
        .Component<Mark>("Mark")
        .Component<WaterSpawner::WaterSpawner>("WaterSpawner")
        .Component<ColliderDestroyer>("ColliderDestroyer")
        .Component<JuiceStream>("JuiceStream")
        .Component<GoalView>("GoalView")
        .Component<ProgressView>("ProgressView");
    features.Service<ISmoothieGoalController, SmoothieGoalController>();
    // These three views are also registered as components above; Mark, WaterSpawner,
    // ColliderDestroyer and JuiceStream get no mediator here.
    features.View<SmoothieView, SmoothieMediator>()
        .View<ProgressView, ProgressMediator>()
        .View<GoalView, GoalMediator>();
}

}  // namespace DefaultNamespace
