#pragma once
#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "core/framework/Subscriptions.h"
#include "data/interfaces/IRVController.h"

namespace Ads {
class AdNetworkController;
}

namespace RV {

// The level's rewarded-video service: RVRequest plays a video through the ad network, whose
// reward or failure comes back as RVShown. One per level context; disposed with it, so the
// controller of an unloaded scene never answers the next scene.
class RVController : public IRVController {
  public:
    void Inject(Core::Injector& in);
    // Post-injection hook: attaches to the ad network and listens to RVRequest.
    void Init();
    // Removes exactly what Init attached.
    void Dispose();

    bool IsAvailable() const override { return isAvailable_; }

    Core::EventDispatcher* dispatcher = nullptr;

  private:
    void OnRewardedStateChanged(bool available);
    void OnRVRequest();
    void OnRewardedSuccess();
    void OnRewardedFail();

    Ads::AdNetworkController* network_ = nullptr;
    bool isAvailable_ = false;
    // The ad network's notifications and RVRequest, from Init until Dispose.
    Core::Subscriptions subscriptions_;
};

}  // namespace RV
