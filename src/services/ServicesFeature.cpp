#include "services/ServicesFeature.h"

#include "services/AdsView.h"
#include "services/HapticManager.h"
#include "services/RVController.h"
#include "services/SoundSource.h"

namespace DefaultNamespace {

void RegisterServices(Core::FeatureRegistry& features) {
    features.Service<IHapticManager, HapticManager>()
        .Service<RV::IRVController, RV::RVController>(&RV::RVController::Init)
        .Component<Ads::AdsView>("AdsView")
        .View<Ads::AdsView, Ads::AdsMediator>()
        .Component<Sounds::SoundSource>("SoundSource")
        .View<Sounds::SoundSource, Sounds::SoundMediator>();
}

}  // namespace DefaultNamespace
