#include "services/AdsView.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"
#include "services/AdNetworkController.h"

namespace Ads {

using Data::GameEvent;

void AdsView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    bannerBackground_ = &reader.Ref<Engine::Image>(fields, "_bannerBackground");
}

void AdsView::SetBannerBackgroundState(bool active) {
    if (bannerBackground_) bannerBackground_->SetEnabled(active);
}

void AdsMediator::Inject(Core::Injector& in) {
    userData_ = in.Get<Data::UserData>();
    adsConfig_ = in.Get<Data::AdsConfig>();
    network_ = &AdNetworkController::Instance(*in.Get<Engine::Runtime>());
}

void AdsMediator::OnRegister() {
    view->SetBannerBackgroundState(false);
    // The controller outlives scenes: once a banner has loaded, later scenes apply it at once.
    if (network_->IsBannerReady())
        ApplyBannerState();
    else
        Connect(network_->OnBannerLoaded, this, &AdsMediator::OnBannerLoaded);
    // A scene that starts with ads off never listens to interstitial requests.
    if (userData_->Ads) Listen<GameEvent::InterstitialRequest>(this, &AdsMediator::OnInterstitialRequest);
    Listen<GameEvent::AdsDisabled>(this, &AdsMediator::OnAdsDisabled);
}

void AdsMediator::OnBannerLoaded() {
    network_->OnBannerLoaded.Disconnect(this, &AdsMediator::OnBannerLoaded);
    ApplyBannerState();
}

void AdsMediator::ApplyBannerState() {
    if (userData_->Ads) {
        view->SetBannerBackgroundState(true);
        network_->ShowBanner();
    } else {
        view->SetBannerBackgroundState(false);
        network_->HideBanner();
    }
}

void AdsMediator::OnInterstitialRequest() {
    // A request that finds nothing ready is dropped.
    if (userData_->Ads) network_->ShowInterstitial();
}

void AdsMediator::OnAdsDisabled() {
    userData_->Ads = false;
    userData_->Save();
    view->SetBannerBackgroundState(false);
    network_->HideBanner();
}

}  // namespace Ads
