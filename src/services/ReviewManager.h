#pragma once
#include <memory>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "core/framework/Subscriptions.h"
#include "data/AdsConfig.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/interfaces/IReviewManager.h"
#include "platform/sdk/System.h"

// Opens the app's store page for a rating when the player wins the level just before the banner's
// first level (BannerMinLevel of AdsConfig). LevelComplete comes before the win is saved, so the
// saved level is the one just won.
class ReviewManager : public DefaultNamespace::IReviewManager {
  public:
    static constexpr const char* STORE_URL = "market://details?id=";

    void Inject(Core::Injector& in);
    void Init();
    void Dispose();
    void OnLevelCompleted(const Data::LevelComplete& result);

    Core::EventDispatcher* Dispatcher = nullptr;

  private:
    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::AdsConfig> adsConfig_;
    Sdk::UrlOpener* urlOpener_ = nullptr;
    Core::Subscriptions subscriptions_;
};
