#include "meta/MetaFeature.h"

#include "meta/DailyRewardService.h"

namespace DefaultNamespace {

void RegisterMeta(Core::FeatureRegistry& features) {
    features.Service<IDailyRewardService, DailyRewardService>();
}

}  // namespace DefaultNamespace
