#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// Meta game: the daily reward (shop, store, roulette and panels come here).
void RegisterMeta(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
