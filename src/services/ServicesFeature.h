#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// Device services of a level: vibrations (sound, ads and video come here).
void RegisterServices(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
