#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// Everything the game's scenes and levels are built from: the root objects and shared views of the
// lower layers, then every feature, in binding order (the feature of the first service first).
void RegisterGameFeatures(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
