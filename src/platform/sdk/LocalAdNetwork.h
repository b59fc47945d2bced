#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/AdNetwork.h"

namespace Engine {
class Runtime;
}

namespace Sdk {

// Tuning of the local ad network: how often each kind of ad fills, how often a show fails, and
// how long loads, callbacks and the rewarded video take (real seconds, frozen while paused).
struct LocalAdNetworkSettings {
    double bannerFillRate = 1.0;
    double interstitialFillRate = 1.0;
    double rewardedFillRate = 1.0;
    double interstitialShowFailRate = 0.0;
    double rewardedShowFailRate = 0.0;
    double callbackSeconds = 0.0;
    double bannerLoadSeconds = 0.0;
    double interstitialLoadSeconds = 0.0;
    double rewardedLoadSeconds = 0.0;
    double rewardedRetrySeconds = 0.0;
    double rewardedVideoSeconds = 5.0;
    // Placement pacing and capping of interstitials, as mediation networks do on their side: the
    // least time between two shown interstitials, none this soon after a rewarded video closed,
    // none this soon after the network started (the first level of a session), and at most
    // interstitialCapPerHour in any hour (0: no cap). A show asked for while paced or capped fails
    // with "Placement capped" and the interstitial stays ready.
    double interstitialPacingSeconds = 0.0;
    double interstitialAfterRewardedSeconds = 0.0;
    double interstitialStartDelaySeconds = 0.0;
    int interstitialCapPerHour = 0;
    // The countdown label of the rewarded video; "{0}" is the whole seconds left.
    std::string countdownText = "{0}";
    // The placement reported with an earned reward.
    std::string placement = "DefaultRewardedVideo";
};

// An ad network that really runs on this machine: it draws its own placeholder banner,
// interstitial (with a close control) and rewarded video (a countdown and a skip control that
// earns nothing) as objects of the persistent scene, above the game, where they take the pointer
// while they show. Fill and failure are rolled from the settings' rates with its own seeded
// generator, so the game's random source is not disturbed. Callbacks are raised from its Update,
// at the earliest in the frame after their cause.
class LocalAdNetwork : public Engine::Component, public AdNetwork {
  public:
    static constexpr const char* LAYOUT_FILE = "ads/placeholders.json";
    static constexpr const char* ROOT = "AdPlaceholders";

    // Builds the placeholders of LAYOUT_FILE into the runtime's persistent scene, puts the network
    // on their root and registers it as the runtime's AdNetwork. Throws Engine::SceneError or
    // Engine::AssetError naming the file when the layout is missing or incomplete.
    static LocalAdNetwork& Install(Engine::Runtime& runtime, LocalAdNetworkSettings settings,
                                   std::uint64_t seed);

    LocalAdNetwork(LocalAdNetworkSettings settings, std::uint64_t seed);

    // AdNetwork
    void Init(const std::string& appKey) override;
    void ValidateIntegration() override;
    void ShouldTrackNetworkState(bool track) override { trackNetworkState_ = track; }
    void OnApplicationPause(bool paused) override { paused_ = paused; }
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitial_ == Interstitial::Ready; }
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void ShowRewardedVideo() override;

    void Update() override;
    void OnDestroy() override;

    // What the network is doing (tools and tests).
    bool Initialized() const { return initialized_; }
    int InitCount() const { return initCount_; }
    int BannerLoadCount() const { return bannerLoads_; }
    int InterstitialLoadCount() const { return interstitialLoads_; }
    bool Paused() const { return paused_; }
    bool TracksNetworkState() const { return trackNetworkState_; }
    bool BannerVisible() const;
    bool InterstitialShowing() const { return interstitial_ == Interstitial::Showing; }
    bool RewardedShowing() const { return rewardedShowing_; }
    double RewardedSecondsLeft() const { return rewardedLeft_; }
    size_t PendingCallbacks() const { return pending_.size(); }
    // The placeholder objects (their buttons are what a player taps).
    Engine::GameObject& BannerObject() const { return *banner_; }
    Engine::GameObject& InterstitialObject() const { return *interstitialRoot_; }
    Engine::GameObject& InterstitialCloseObject() const { return interstitialClose_->Object(); }
    Engine::GameObject& RewardedObject() const { return *rewardedRoot_; }
    Engine::GameObject& RewardedSkipObject() const { return rewardedSkip_->Object(); }
    const Engine::Text& RewardedCountdown() const { return *countdown_; }

    // Finds the placeholder parts under the network's object; throws naming the missing part.
    // Install calls it.
    void BindLayout();

  private:
    enum class Banner { None, Loading, Loaded, Failed };
    enum class Interstitial { None, Loading, Ready, Showing };
    struct Pending {
        double due;
        std::int64_t frame;
        std::function<void()> raise;
    };

    // Runs `raise` `delay` seconds from now, never before the next frame.
    void Post(double delay, std::function<void()> raise);
    void DeliverDue();
    bool Roll(double rate);
    bool Ready(const char* operation) const;
    // Whether pacing or capping holds interstitials back now.
    bool InterstitialPaced() const;
    void TakeScreen(Engine::GameObject& overlay);
    void LetGoOfScreen();
    void LoadRewarded(double delay);
    void FinishRewarded(bool earned);
    void RefreshCountdown();
    void OnInterstitialClose();
    void OnInterstitialClick();
    void OnRewardedSkip();

    LocalAdNetworkSettings settings_;
    std::mt19937_64 rng_;
    double clock_ = 0.0;
    std::vector<Pending> pending_;
    bool initialized_ = false;
    int initCount_ = 0;
    bool paused_ = false;
    bool trackNetworkState_ = false;

    Banner bannerState_ = Banner::None;
    bool bannerDisplayed_ = false;
    int bannerLoads_ = 0;
    Interstitial interstitial_ = Interstitial::None;
    int interstitialLoads_ = 0;
    double initializedAt_ = 0.0;
    double lastRewardedClosedAt_ = -1.0;       // never
    std::vector<double> interstitialShownAt_;  // within the last hour
    bool rewardedAvailable_ = false;
    bool rewardedLoading_ = false;
    bool rewardedShowing_ = false;
    double rewardedLeft_ = 0.0;

    Engine::GameObject* banner_ = nullptr;
    Engine::GameObject* interstitialRoot_ = nullptr;
    Engine::Button* interstitialClose_ = nullptr;
    Engine::Button* interstitialBody_ = nullptr;
    Engine::GameObject* rewardedRoot_ = nullptr;
    Engine::Button* rewardedSkip_ = nullptr;
    Engine::Text* countdown_ = nullptr;
    Engine::Image* progress_ = nullptr;
};

}  // namespace Sdk
