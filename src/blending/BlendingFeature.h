#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// The glass, its juice, the goal tracker and the goal and progress displays.
void RegisterBlending(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
