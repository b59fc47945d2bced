#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// Device services of a level: vibrations, sound, ads and rewarded videos, analytics, reminders,
// the review prompt, the log, and the cross-promotion window.
void RegisterServices(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
