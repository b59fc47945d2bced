/*
 * Links the level's event dispatcher to the ad network for rewarded videos. Inject must precede
 * Init, since both the network and the dispatcher are used there. A request event goes out to the
 * network, and its success or failure signal returns as a single event carrying true or false.
 */
#include "services/RVController.h"

#include "platform/engine/Runtime.h"
#include "services/AdNetworkController.h"

namespace RV {

using Data::GameEvent;

void RVController::Inject(Core::Injector& in) {
    dispatcher = &in.Dispatcher();
    network_ = &Ads::AdNetworkController::Instance(*in.Get<Engine::Runtime>());
    // The SDK's live answer at the moment the controller is made.
    isAvailable_ = network_->IsRewardedReady();
}

void RVController::Init() {
    // Keeps a repeated Init from answering one video twice.
    subscriptions_.Clear();
    subscriptions_.Connect(network_->OnRewardedStateChanged, this, &RVController::OnRewardedStateChanged)
        .Connect(network_->OnRewardedSuccess, this, &RVController::OnRewardedSuccess)
        .Connect(network_->OnRewardedFail, this, &RVController::OnRewardedFail)
        .Listen<GameEvent::RVRequest>(*dispatcher, this, &RVController::OnRVRequest);
}

void RVController::Dispose() {
    subscriptions_.Clear();
}

void RVController::OnRewardedStateChanged(bool available) {
    // Stored before the notification, so a listener that asks IsAvailable gets the new value.
    isAvailable_ = available;
    OnAvailableChange();
}

void RVController::OnRVRequest() {
    network_->ShowRewarded();
}

void RVController::OnRewardedSuccess() {
    dispatcher->Dispatch<GameEvent::RVShown>(true);
}

void RVController::OnRewardedFail() {
    dispatcher->Dispatch<GameEvent::RVShown>(false);
}

}  // namespace RV
