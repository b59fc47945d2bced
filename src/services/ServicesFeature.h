#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// Device services of a level: vibrations, analytics, reminders, the review prompt, the log, and
// the cross-promotion window (sound and ads come here).
void RegisterServices(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
