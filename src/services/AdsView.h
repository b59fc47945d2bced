#pragma once
#include <memory>

#include "core/framework/Mediation.h"
#include "data/AdsConfig.h"
#include "data/UserData.h"
#include "platform/engine/Components.h"

namespace Engine {
class Runtime;
}

namespace Ads {

class AdNetworkController;

// The banner's place in the scene: a background drawn behind the banner's area.
class AdsView : public Core::View {
  public:
    void SetBannerBackgroundState(bool active);
    bool BannerBackgroundActive() const { return bannerBackground_ && bannerBackground_->Enabled(); }

    // Scene field: "_bannerBackground" (path of an Image).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Image* bannerBackground_ = nullptr;
};

// Shows the banner and the requested interstitials while the player's Ads flag is on; AdsDisabled
// turns ads off for good.
class AdsMediator : public Core::MediatorOf<AdsView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

  private:
    // One-shot: detaches itself, then applies the banner state.
    void OnBannerLoaded();
    void ApplyBannerState();
    void OnInterstitialRequest();
    void OnAdsDisabled();

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::AdsConfig> adsConfig_;
    AdNetworkController* network_ = nullptr;
};

}  // namespace Ads
