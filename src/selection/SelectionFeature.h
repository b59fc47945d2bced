#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// Ingredient choice: the tutorial controller (the carousel, tabs and hints come here).
void RegisterSelection(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
