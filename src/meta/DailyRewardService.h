#pragma once
#include <memory>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "data/DailyRewardConfig.h"
#include "data/UserData.h"
#include "data/interfaces/IDailyRewardService.h"

namespace DefaultNamespace {

// Grants the configured coins and hints for every whole day since the last grant, switches ads
// off when a NoAds slot is configured, then restarts the clock and saves.
class DailyRewardService : public IDailyRewardService {
  public:
    void Inject(Core::Injector& in) {
        userData = in.Get<Data::UserData>();
        config = in.Get<Data::DailyRewardConfig>();
        Dispatcher = &in.Dispatcher();
    }

    // Days are whole days of UTC time since DailyRewardClaimDateTime; a clock never set (0) is a
    // first day. When the device clock lies a day or more before the last grant (days < 0)
    // nothing is granted and no coin or hint update is announced; whenever it lies before the
    // last grant at all the claim clock is kept, not restarted. NoAds always applies.
    void Apply() override;

    std::shared_ptr<Data::UserData> userData;
    std::shared_ptr<Data::DailyRewardConfig> config;
    Core::EventDispatcher* Dispatcher = nullptr;
};

}  // namespace DefaultNamespace
