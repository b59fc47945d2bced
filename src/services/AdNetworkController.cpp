/*
 * Turns the ad SDK's callbacks into the game's own signals and passes the game's show, hide and
 * load requests on to the SDK. Start attaches the callbacks, loads the platform's key and hands it
 * to Init. Requests run inside CallSdk, which counts how deep the SDK is being called; a callback
 * that reaches Raise during such a call is queued in heldBack_, and Update runs the queue on a
 * later frame. A pair of flags follows a rewarded video from request to close, so that a request
 * ends in a reward or a refusal.
 */
#include "services/AdNetworkController.h"

#include "data/AdsConfig.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Ads {

AdNetworkController& AdNetworkController::Instance(Engine::Runtime& runtime) {
    if (auto* existing = runtime.GetService<AdNetworkController>()) return *existing;
    Engine::GameObject& carrier = runtime.PersistentScene().Root().CreateChild(OBJECT_NAME);
    auto& controller = carrier.AddComponent<AdNetworkController>();
    // The service slot is what later calls of Instance find, so it is filled before anything else
    // can ask for a second controller. OnDestroy empties it again.
    runtime.SetService<AdNetworkController>(&controller);
    controller.sdk_ = runtime.GetService<Sdk::AdNetwork>();
    runtime.ApplicationPause.Connect(&controller, &AdNetworkController::OnApplicationPause);
    return controller;
}

template <class F>
void AdNetworkController::CallSdk(F&& call) {
    if (!sdk_) return;
    // A counter and not a flag: should one SDK call run inside another, the end of the inner one
    // must not let callbacks of the outer one through.
    ++sdkCallDepth_;
    call(*sdk_);
    --sdkCallDepth_;
}

// Outside an SDK call the notification runs at once. For example, a banner that loads during
// sdk.LoadBanner finds the depth at 1 and waits in heldBack_, while one that loads later finds 0
// and is announced directly.
void AdNetworkController::Raise(std::function<void()> notify) {
    if (sdkCallDepth_ > 0)
        heldBack_.push_back(std::move(notify));
    else
        notify();
}

void AdNetworkController::Start() {
    // Attached before Init, because the SDK may raise callbacks as soon as it is started.
    Attach();
    // The key of the running platform; the desktop build stands in for Android.
    std::string key;
    try {
        const auto config = Data::AdsConfig::Load(GetRuntime().GetAssets());
        key = Engine::RuntimePlatformName() == "iOS" ? config->KeyIOS() : config->KeyAndroid();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("Ads stay off: ") + e.what());
        // Init is not reached, so the SDK is never given a key here and Initialized() stays false.
        return;
    }
    Init(key);
}

void AdNetworkController::Update() {
    // The queue is emptied before it is run. A notification may add to heldBack_, as when a
    // listener of OnRewardedFail calls ShowRewarded again; that entry waits for the next frame and
    // does not disturb the vector being walked.
    auto held = std::move(heldBack_);
    heldBack_.clear();
    for (auto& notify : held) notify();
}

void AdNetworkController::Attach() {
    // A second call finds the subscriptions in place and does nothing, so no callback is delivered
    // twice.
    if (!sdk_ || sdkSubscriptions_.Count() > 0) return;
    // Every callback of the SDK, whether the game acts on it or not.
    sdkSubscriptions_.Connect(sdk_->BannerAdLoadedEvent, this, &AdNetworkController::BannerAdLoadedEvent)
        .Connect(sdk_->BannerAdLoadFailedEvent, this, &AdNetworkController::BannerAdLoadFailedEvent)
        .Connect(sdk_->InterstitialAdReadyEvent, this, &AdNetworkController::InterstitialAdReadyEvent)
        .Connect(sdk_->InterstitialAdLoadFailedEvent, this,
                 &AdNetworkController::InterstitialAdLoadFailedEvent)
        .Connect(sdk_->InterstitialAdShowSucceededEvent, this,
                 &AdNetworkController::InterstitialAdShowSucceededEvent)
        .Connect(sdk_->InterstitialAdShowFailedEvent, this,
                 &AdNetworkController::InterstitialAdShowFailedEvent)
        .Connect(sdk_->InterstitialAdClickedEvent, this, &AdNetworkController::InterstitialAdClickedEvent)
        .Connect(sdk_->InterstitialAdOpenedEvent, this, &AdNetworkController::InterstitialAdOpenedEvent)
        .Connect(sdk_->InterstitialAdClosedEvent, this, &AdNetworkController::InterstitialAdClosedEvent)
        .Connect(sdk_->RewardedVideoAvailabilityChangedEvent, this,
                 &AdNetworkController::RewardedVideoAvailabilityChangedEvent)
        .Connect(sdk_->RewardedVideoAdOpenedEvent, this, &AdNetworkController::RewardedVideoAdOpenedEvent)
        .Connect(sdk_->RewardedVideoAdClosedEvent, this, &AdNetworkController::RewardedVideoAdClosedEvent)
        .Connect(sdk_->RewardedVideoAdStartedEvent, this, &AdNetworkController::RewardedVideoAdStartedEvent)
        .Connect(sdk_->RewardedVideoAdEndedEvent, this, &AdNetworkController::RewardedVideoAdEndedEvent)
        .Connect(sdk_->RewardedVideoAdRewardedEvent, this, &AdNetworkController::RewardedVideoAdRewardedEvent)
        .Connect(sdk_->RewardedVideoAdShowFailedEvent, this,
                 &AdNetworkController::RewardedVideoAdShowFailedEvent);
}

void AdNetworkController::OnDestroy() {
    // An SDK that ended first (the end of the run) is skipped.
    sdkSubscriptions_.Clear();
    Engine::Runtime& runtime = GetRuntime();
    runtime.ApplicationPause.Disconnect(this, &AdNetworkController::OnApplicationPause);
    // The slot is cleared only while it still points here, so another registered controller would
    // keep its place.
    if (runtime.GetService<AdNetworkController>() == this) runtime.SetService<AdNetworkController>(nullptr);
}

void AdNetworkController::Init(const std::string& key) {
    if (initialized_) return;
    if (!sdk_) {
        Engine::Log::Info("No ad network in this build: no ads are shown");
        // Having no SDK counts as initialised: the message is logged once and later calls return
        // early.
        initialized_ = true;
        return;
    }
    // The five calls share one CallSdk, so a callback raised by any of them is delivered after
    // Init has returned, when Initialized() is already true. The key has to go in before the
    // loads.
    CallSdk([&](Sdk::AdNetwork& sdk) {
        sdk.Init(key);
        sdk.ValidateIntegration();
        sdk.LoadInterstitial();
        sdk.ShouldTrackNetworkState(true);
        sdk.LoadBanner(Sdk::BannerSize::Smart, Sdk::BannerPosition::Bottom);
    });
    initialized_ = true;
}

void AdNetworkController::ShowBanner() {
    CallSdk([](Sdk::AdNetwork& sdk) { sdk.DisplayBanner(); });
}

void AdNetworkController::HideBanner() {
    CallSdk([](Sdk::AdNetwork& sdk) { sdk.HideBanner(); });
}

bool AdNetworkController::IsInterstitialReady() const {
    return sdk_ && sdk_->IsInterstitialReady();
}

void AdNetworkController::LoadInterstitial() {
    CallSdk([](Sdk::AdNetwork& sdk) { sdk.LoadInterstitial(); });
}

void AdNetworkController::ShowInterstitial() {
    if (IsInterstitialReady()) CallSdk([](Sdk::AdNetwork& sdk) { sdk.ShowInterstitial(); });
}

bool AdNetworkController::IsRewardedReady() const {
    return sdk_ && sdk_->IsRewardedVideoAvailable();
}

void AdNetworkController::ShowRewarded() {
    if (rewardedPlaying_) return;  // the video on screen answers
    // The refusal is queued directly and not through Raise, which outside an SDK call would run it
    // at once, inside the caller's own request. rewardedPlaying_ stays false, so the next request
    // is free to try again.
    if (!IsRewardedReady()) {
        // Nothing to play: the refusal comes on the next frame, as an SDK's would.
        heldBack_.push_back([this] { OnRewardedFail(); });
        return;
    }
    rewardedPlaying_ = true;
    // Cleared for each video, otherwise the reward of the previous one would hide that this one
    // was closed early.
    rewardedPaid_ = false;
    CallSdk([](Sdk::AdNetwork& sdk) { sdk.ShowRewardedVideo(); });
}

void AdNetworkController::OnApplicationPause(bool paused) {
    CallSdk([paused](Sdk::AdNetwork& sdk) { sdk.OnApplicationPause(paused); });
}

void AdNetworkController::BannerAdLoadedEvent() {
    Raise([this] {
        // A loaded banner stays hidden until a scene decides to show it.
        HideBanner();
        // Set after the hide and before the signal. A listener such as AdsMediator may show the
        // banner from OnBannerLoaded, and a hide that came later would undo it.
        isBannerReady_ = true;
        OnBannerLoaded();
    });
}

void AdNetworkController::BannerAdLoadFailedEvent(Sdk::AdError /*error*/) {
    Raise([this] { isBannerReady_ = false; });
}

void AdNetworkController::InterstitialAdReadyEvent() {
    Raise([this] { OnInterstitialReady(); });
}

void AdNetworkController::InterstitialAdLoadFailedEvent(Sdk::AdError /*error*/) {}

void AdNetworkController::InterstitialAdShowSucceededEvent() {
    Raise([this] { OnShowSucceeded(); });
}

void AdNetworkController::InterstitialAdShowFailedEvent(Sdk::AdError /*error*/) {
    Raise([this] { OnShowFailed(); });
}

void AdNetworkController::InterstitialAdOpenedEvent() {
    Raise([this] {
        if (!OnInterstitialOpened.Empty()) OnInterstitialOpened();
    });
}

void AdNetworkController::InterstitialAdClosedEvent() {
    Raise([this] {
        if (!OnInterstitialClosed.Empty()) OnInterstitialClosed();
        // The next interstitial is requested once the listeners have heard of the close, so
        // another can be ready for a later request.
        LoadInterstitial();
    });
}

void AdNetworkController::RewardedVideoAvailabilityChangedEvent(bool available) {
    // The value is copied into the closure, since it may run a frame after the callback's argument
    // is gone.
    Raise([this, available] {
        OnRewardedStateChanged(available);
        // The retry of a failed interstitial load.
        if (!IsInterstitialReady()) LoadInterstitial();
    });
}

void AdNetworkController::RewardedVideoAdRewardedEvent(std::string /*placement*/) {
    Raise([this] {
        // rewardedPlaying_ is left on until the close, so a ShowRewarded made by a listener of the
        // reward returns without starting another video.
        rewardedPaid_ = true;
        OnRewardedSuccess();
    });
}

void AdNetworkController::RewardedVideoAdClosedEvent() {
    Raise([this] {
        // Closed or skipped before the reward: the wait it started ends with a refusal.
        const bool unpaid = rewardedPlaying_ && !rewardedPaid_;
        // Cleared after unpaid is worked out and before the refusal goes out, so a listener can
        // request another video straight away. Reward then close gives unpaid = false and no
        // second answer; a close alone gives true and one OnRewardedFail.
        rewardedPlaying_ = false;
        if (unpaid) OnRewardedFail();
    });
}

void AdNetworkController::RewardedVideoAdShowFailedEvent(Sdk::AdError /*error*/) {
    Raise([this] {
        // As on a close, the flag drops first so that a listener may ask again from inside
        // OnRewardedFail.
        rewardedPlaying_ = false;
        OnRewardedFail();
    });
}

}  // namespace Ads
