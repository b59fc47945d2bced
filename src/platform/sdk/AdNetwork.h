#pragma once
#include <string>

#include "platform/engine/Signal.h"

namespace Sdk {

// Why an ad could not be loaded or shown.
struct AdError {
    int code = 0;
    std::string message;
};

enum class BannerSize { Smart };
enum class BannerPosition { Top, Bottom };

// The ad-mediation SDK as the game calls it: a banner, interstitials and rewarded videos. A phone
// build implements this over the real SDK; LocalAdNetwork implements it with its own placeholders.
//
// Callbacks are raised on the main thread, between frames, and never from inside the call that
// caused them: a caller may act on the result of its own call only in a later frame.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;

    // Starts the SDK with the application key of the running platform. The key is never logged.
    virtual void Init(const std::string& appKey) = 0;
    // Writes the SDK's integration self-check to the log (diagnostics only).
    virtual void ValidateIntegration() = 0;
    virtual void ShouldTrackNetworkState(bool track) = 0;
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool paused) = 0;

    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;

    // Rewarded videos load by themselves; availability changes are reported by callback.
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;

    // Callbacks.
    Engine::Signal<> BannerAdLoadedEvent;
    Engine::Signal<AdError> BannerAdLoadFailedEvent;

    Engine::Signal<> InterstitialAdReadyEvent;
    Engine::Signal<AdError> InterstitialAdLoadFailedEvent;
    Engine::Signal<> InterstitialAdShowSucceededEvent;
    Engine::Signal<AdError> InterstitialAdShowFailedEvent;
    Engine::Signal<> InterstitialAdClickedEvent;
    Engine::Signal<> InterstitialAdOpenedEvent;
    Engine::Signal<> InterstitialAdClosedEvent;

    Engine::Signal<bool> RewardedVideoAvailabilityChangedEvent;
    Engine::Signal<> RewardedVideoAdOpenedEvent;
    Engine::Signal<> RewardedVideoAdClosedEvent;
    Engine::Signal<> RewardedVideoAdStartedEvent;
    Engine::Signal<> RewardedVideoAdEndedEvent;
    // The placement whose reward was earned.
    Engine::Signal<std::string> RewardedVideoAdRewardedEvent;
    Engine::Signal<AdError> RewardedVideoAdShowFailedEvent;
};

}  // namespace Sdk
