#include "services/ServicesFeature.h"

#include "services/HapticManager.h"

namespace DefaultNamespace {

void RegisterServices(Core::FeatureRegistry& features) {
    features.Service<IHapticManager, HapticManager>();
}

}  // namespace DefaultNamespace
