#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// The windows that close a level: complete, win and fail, and the win window's twinkling stars.
void RegisterResults(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
