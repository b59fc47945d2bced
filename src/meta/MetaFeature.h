#pragma once
#include "core/framework/FeatureRegistry.h"

namespace DefaultNamespace {

// Meta game: the daily reward, the HUD panels, the prize wheel, the cosmetics store and the
// backdrop, the coin shop and the settings window.
void RegisterMeta(Core::FeatureRegistry& features);

}  // namespace DefaultNamespace
