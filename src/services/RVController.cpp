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
    network_->OnRewardedStateChanged.Connect(this, &RVController::OnRewardedStateChanged);
    network_->OnRewardedSuccess.Connect(this, &RVController::OnRewardedSuccess);
    network_->OnRewardedFail.Connect(this, &RVController::OnRewardedFail);
    dispatcher->AddListener(GameEvent::RVRequest, this, &RVController::OnRVRequest);
}

void RVController::Dispose() {
    if (!network_) return;
    network_->OnRewardedStateChanged.Disconnect(this, &RVController::OnRewardedStateChanged);
    network_->OnRewardedSuccess.Disconnect(this, &RVController::OnRewardedSuccess);
    network_->OnRewardedFail.Disconnect(this, &RVController::OnRewardedFail);
    dispatcher->RemoveListener(GameEvent::RVRequest, this, &RVController::OnRVRequest);
}

void RVController::OnRewardedStateChanged(bool available) {
    isAvailable_ = available;
    OnAvailableChange();
}

void RVController::OnRVRequest() {
    network_->ShowRewarded();
}

void RVController::OnRewardedSuccess() {
    dispatcher->Dispatch(GameEvent::RVShown, true);
}

void RVController::OnRewardedFail() {
    dispatcher->Dispatch(GameEvent::RVShown, false);
}

}  // namespace RV
