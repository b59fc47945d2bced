#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/framework/Subscriptions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Signal.h"
#include "platform/sdk/AdNetwork.h"

namespace Engine {
class Runtime;
}

namespace Ads {

// The one object of the run that calls the ad SDK (the runtime's Sdk::AdNetwork). It lives in the
// persistent scene from its first access to the end of the run, initialises the SDK once and turns
// the SDK's callbacks into its own notifications. Without an SDK it answers "nothing ready".
class AdNetworkController : public Engine::Component {
  public:
    static constexpr const char* OBJECT_NAME = "AdNetworkController";

    // The single instance of the run; made on first access on a new persistent object. Its set-up
    // (attach to the SDK, Init with the running platform's key from AdsConfig) runs on the frame
    // after it was made.
    static AdNetworkController& Instance(Engine::Runtime& runtime);

    bool Initialized() const { return initialized_; }
    // Once per run: starts the SDK, runs its self-check, loads an interstitial, tracks the network
    // state and loads the bottom banner. The key is never logged.
    void Init(const std::string& key);

    bool IsBannerReady() const { return isBannerReady_; }
    void ShowBanner();
    void HideBanner();
    bool IsInterstitialReady() const;
    void LoadInterstitial();
    // Shows a ready interstitial; nothing otherwise.
    void ShowInterstitial();
    bool IsRewardedReady() const;
    // Plays a ready rewarded video. Every request is answered once, on a later frame: a reward
    // (OnRewardedSuccess), or OnRewardedFail when no video was ready, it failed to show, or the
    // player closed it before the reward. A request while a video plays waits for that video.
    void ShowRewarded();

    Engine::Signal<> OnBannerLoaded;
    Engine::Signal<> OnInterstitialReady;
    Engine::Signal<> OnInterstitialOpened;
    Engine::Signal<> OnInterstitialClosed;
    Engine::Signal<> OnShowSucceeded;
    Engine::Signal<> OnShowFailed;
    Engine::Signal<bool> OnRewardedStateChanged;
    Engine::Signal<> OnRewardedSuccess;
    Engine::Signal<> OnRewardedFail;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Attach();
    // SDK calls go through here: a callback that an SDK raises from inside one of its own calls is
    // held back to the next frame, so no answer ever arrives inside the call that asked.
    template <class F>
    void CallSdk(F&& call);
    void Raise(std::function<void()> notify);
    void OnApplicationPause(bool paused);

    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(Sdk::AdError error);
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(Sdk::AdError error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(Sdk::AdError error);
    void InterstitialAdClickedEvent() {}
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdOpenedEvent() {}
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdStartedEvent() {}
    void RewardedVideoAdEndedEvent() {}
    void RewardedVideoAdRewardedEvent(std::string placement);
    void RewardedVideoAdShowFailedEvent(Sdk::AdError error);

    Sdk::AdNetwork* sdk_ = nullptr;
    Core::Subscriptions sdkSubscriptions_;
    bool initialized_ = false;
    bool isBannerReady_ = false;
    int sdkCallDepth_ = 0;
    std::vector<std::function<void()>> heldBack_;
    // A rewarded video from its show until its close or failure, and whether it paid.
    bool rewardedPlaying_ = false;
    bool rewardedPaid_ = false;
};

}  // namespace Ads
