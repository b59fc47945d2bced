/*
 * Simulates an ad network with placeholder objects in the persistent scene. Install builds the
 * layout, binds its parts and registers the network; Init must follow before ads load or show.
 * Load and show calls change the state at once, while their events are queued by Post and raised
 * by DeliverDue at the end of Update. Loads, pacing and callbacks share clock_, which stands still
 * while paused, as does the video countdown. Rewarded videos reload by themselves, but the caller
 * must load a new interstitial after each one shown.
 */
#include "platform/sdk/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace Sdk {
namespace {

const AdError NO_FILL{509, "No fill"};
const AdError NOT_READY{510, "No ad ready to show"};
const AdError SHOW_FAILED{520, "The ad could not be shown"};
const AdError CAPPED{524, "Placement capped"};
constexpr double HOUR = 3600.0;

std::string ReplacePlaceholder(std::string pattern, const std::string& value) {
    static const std::string placeholder = "{0}";
    // The search resumes behind the inserted text, so a value that itself contains "{0}" cannot
    // loop forever. For example, "Ends in {0}s" with "5" becomes "Ends in 5s".
    for (size_t at = pattern.find(placeholder); at != std::string::npos;
         at = pattern.find(placeholder, at + value.size()))
        pattern.replace(at, placeholder.size(), value);
    return pattern;
}

}  // namespace

LocalAdNetwork& LocalAdNetwork::Install(Engine::Runtime& runtime, LocalAdNetworkSettings settings,
                                        std::uint64_t seed) {
    Engine::Scene& persistent = runtime.PersistentScene();
    const Engine::ComponentRegistry registry = Engine::ComponentRegistry::WithEngineComponents();
    Engine::SceneReader reader(persistent, runtime.GetAssets(), registry, LAYOUT_FILE);
    reader.Build(runtime.GetAssets().LoadJson(LAYOUT_FILE));
    Engine::GameObject* root = persistent.Find(ROOT);
    if (!root) throw Engine::SceneError(std::string(LAYOUT_FILE) + ": " + ROOT + ": missing");
    auto& network = root->AddComponent<LocalAdNetwork>(std::move(settings), seed);
    // Binding needs the component attached, as it searches below Object(). It runs before
    // SetService so that an incomplete layout throws before the network is registered.
    network.BindLayout();
    runtime.SetService<AdNetwork>(&network);
    return network;
}

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings, std::uint64_t seed)
    : settings_(std::move(settings)), rng_(seed) {}

void LocalAdNetwork::BindLayout() {
    Engine::GameObject& root = Object();
    auto part = [&](const char* path) -> Engine::GameObject& {
        Engine::GameObject* o = root.Find(path);
        if (!o) throw Engine::SceneError(std::string(LAYOUT_FILE) + ": " + ROOT + "/" + path + ": missing");
        return *o;
    };
    auto button = [&](const char* path) -> Engine::Button& {
        auto* b = part(path).GetComponent<Engine::Button>();
        if (!b)
            throw Engine::SceneError(std::string(LAYOUT_FILE) + ": " + ROOT + "/" + path +
                                     ": needs a Button");
        return *b;
    };
    banner_ = &part("Banner");
    interstitialRoot_ = &part("Interstitial");
    interstitialClose_ = &button("Interstitial/Close");
    rewardedRoot_ = &part("Rewarded");
    rewardedSkip_ = &button("Rewarded/Skip");
    countdown_ = part("Rewarded/Countdown").GetComponent<Engine::Text>();
    if (!countdown_)
        throw Engine::SceneError(std::string(LAYOUT_FILE) + ": " + ROOT +
                                 "/Rewarded/Countdown: needs a Text");
    // The body and the progress fill are optional: without them no clicks are reported and no bar
    // is drawn. The parts looked up above are required and throw.
    if (Engine::GameObject* body = root.Find("Interstitial/Body"))
        interstitialBody_ = body->GetComponent<Engine::Button>();
    if (Engine::GameObject* fill = root.Find("Rewarded/Progress/Fill"))
        progress_ = fill->GetComponent<Engine::Image>();

    banner_->SetActive(false);
    interstitialRoot_->SetActive(false);
    rewardedRoot_->SetActive(false);
    interstitialClose_->onClick.Connect(this, &LocalAdNetwork::OnInterstitialClose);
    if (interstitialBody_) interstitialBody_->onClick.Connect(this, &LocalAdNetwork::OnInterstitialClick);
    rewardedSkip_->onClick.Connect(this, &LocalAdNetwork::OnRewardedSkip);
}

// A negative delay counts as zero. With clock_ at 3.0 a delay of 0.5 is due at 3.5; a delay of 0
// posted in frame 10 is raised in frame 11 at the earliest, because DeliverDue wants a later frame
// as well as a due time.
void LocalAdNetwork::Post(double delay, std::function<void()> raise) {
    const std::int64_t frame = GetRuntime().Time().FrameCount();
    pending_.push_back({clock_ + std::max(0.0, delay), frame, std::move(raise)});
}

void LocalAdNetwork::DeliverDue() {
    const std::int64_t frame = GetRuntime().Time().FrameCount();
    // Callbacks posted by callbacks wait for a later frame; the order of posting is kept.
    std::vector<std::function<void()>> due;
    // Entries that must wait move to the front and due ones to the back, both in posting order.
    // Two callbacks that fall due in the same frame therefore run as posted, even if the second
    // had the earlier due time.
    auto it = std::stable_partition(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return !(p.frame < frame && p.due <= clock_); });
    for (auto d = it; d != pending_.end(); ++d) due.push_back(std::move(d->raise));
    pending_.erase(it, pending_.end());
    // The callbacks were moved out of pending_ first, because a listener may call Post and
    // reallocate that vector while this loop runs.
    for (auto& raise : due) raise();
}

// The draw lies in [0, 1), so a rate of 1 always succeeds and a rate of 0 never does. Each call
// uses up a draw even then, so adding or removing a roll shifts the later outcomes for the same
// seed.
bool LocalAdNetwork::Roll(double rate) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < rate;
}

// Callers return at once on false, so a call made too early leaves an error line but raises no
// failure event.
bool LocalAdNetwork::Ready(const char* operation) const {
    if (initialized_) return true;
    Engine::Log::Error(std::string("Ad network: ") + operation + " before the network was initialised");
    return false;
}

void LocalAdNetwork::Init(const std::string& appKey) {
    // Counts repeated and refused calls too. A call refused for an empty key leaves initialized_
    // false, so a later call with a key can still succeed.
    ++initCount_;
    if (initialized_) return;
    if (appKey.empty()) {
        Engine::Log::Error("Ad network: no application key; no ads will load");
        return;
    }
    initialized_ = true;
    // Start of the interstitial start delay: with clock_ at 4 here and a delay of 30 seconds,
    // shows are held back until clock_ reaches 34.
    initializedAt_ = clock_;
    Engine::Log::Info("Ad network: initialised (local placeholder ads)");
    LoadRewarded(settings_.rewardedLoadSeconds);
}

void LocalAdNetwork::ValidateIntegration() {
    Engine::Log::Info(
        "Ad network: integration check passed: banner, interstitial and rewarded video "
        "placeholders from " +
        std::string(LAYOUT_FILE));
}

bool LocalAdNetwork::BannerVisible() const {
    return banner_ && banner_->ActiveInHierarchy();
}

void LocalAdNetwork::LoadBanner(BannerSize /*size*/, BannerPosition position) {
    if (!Ready("LoadBanner")) return;
    ++bannerLoads_;
    bannerState_ = Banner::Loading;
    banner_->SetActive(false);
    // The smart banner spans the width of the screen at the chosen edge.
    const float edge = position == BannerPosition::Top ? 1.f : 0.f;
    // Both anchors and the pivot share one y, which pins the banner's own edge to the screen edge:
    // 1 for the top, 0 for the bottom.
    banner_->rect.anchorMin.y = banner_->rect.anchorMax.y = banner_->rect.pivot.y = edge;
    // Rolled at the request rather than on delivery, so load delays do not change the order of the
    // random draws.
    const bool fill = Roll(settings_.bannerFillRate);
    Post(settings_.bannerLoadSeconds, [this, fill] {
        if (!fill) {
            bannerState_ = Banner::Failed;
            BannerAdLoadFailedEvent(NO_FILL);
            return;
        }
        // A loaded banner shows itself, as SDK banners do; its listener may hide it at once.
        bannerState_ = Banner::Loaded;
        bannerDisplayed_ = true;
        banner_->SetActive(true);
        BannerAdLoadedEvent();
    });
}

void LocalAdNetwork::DisplayBanner() {
    bannerDisplayed_ = true;
    // A banner that is still loading or has failed stays hidden.
    if (banner_) banner_->SetActive(bannerState_ == Banner::Loaded);
}

void LocalAdNetwork::HideBanner() {
    bannerDisplayed_ = false;
    if (banner_) banner_->SetActive(false);
}

void LocalAdNetwork::LoadInterstitial() {
    if (!Ready("LoadInterstitial")) return;
    if (interstitial_ != Interstitial::None) return;  // one is loading, ready or on screen
    ++interstitialLoads_;
    interstitial_ = Interstitial::Loading;
    const bool fill = Roll(settings_.interstitialFillRate);
    Post(settings_.interstitialLoadSeconds, [this, fill] {
        if (interstitial_ != Interstitial::Loading) return;
        // The state is settled before the event, so a listener can show the ad, or load again
        // after a missing fill, straight from its callback. Nothing here retries by itself.
        interstitial_ = fill ? Interstitial::Ready : Interstitial::None;
        if (fill)
            InterstitialAdReadyEvent();
        else
            InterstitialAdLoadFailedEvent(NO_FILL);
    });
}

void LocalAdNetwork::TakeScreen(Engine::GameObject& overlay) {
    // Above every other persistent object, and no press keeps going to the game underneath.
    Object().SetAsLastSibling();
    overlay.SetAsLastSibling();  // the newest placeholder on top
    overlay.SetActive(true);
    // The hold is taken under this object's pointer, and LetGoOfScreen and OnDestroy release it
    // with the same one.
    GetRuntime().HoldScreen(this);
    GetRuntime().CancelPresses();
}

void LocalAdNetwork::LetGoOfScreen() {
    // Another placeholder may still be up (a video under an interstitial).
    if (!InterstitialShowing() && !rewardedShowing_) GetRuntime().ReleaseScreen(this);
}

void LocalAdNetwork::ShowInterstitial() {
    if (!Ready("ShowInterstitial")) return;
    if (interstitial_ != Interstitial::Ready) {
        Post(settings_.callbackSeconds, [this] { InterstitialAdShowFailedEvent(NOT_READY); });
        return;
    }
    // Checked before the failure roll, so a held-back show uses no random draw and keeps the
    // loaded ad.
    if (InterstitialPaced()) {
        Post(settings_.callbackSeconds, [this] { InterstitialAdShowFailedEvent(CAPPED); });
        return;
    }
    if (Roll(settings_.interstitialShowFailRate)) {
        // A failed show uses up the ad; the caller has to load another.
        interstitial_ = Interstitial::None;
        Post(settings_.callbackSeconds, [this] { InterstitialAdShowFailedEvent(SHOW_FAILED); });
        return;
    }
    interstitial_ = Interstitial::Showing;
    // Pacing and the hourly cap count from the moment of showing, not from the close.
    interstitialShownAt_.push_back(clock_);
    TakeScreen(*interstitialRoot_);
    Post(settings_.callbackSeconds, [this] {
        InterstitialAdOpenedEvent();
        InterstitialAdShowSucceededEvent();
    });
}

// With a cap of 2 and shows at 100 and 900, a request at 3000 is held back, since both are less
// than 3600 seconds old; from 3700 the first no longer counts. A pacing of 60 seconds would hold
// requests back until 960. The negative start value of lastRewardedClosedAt_ means no video has
// closed yet, so that rule is skipped.
bool LocalAdNetwork::InterstitialPaced() const {
    const LocalAdNetworkSettings& s = settings_;
    if (clock_ - initializedAt_ < s.interstitialStartDelaySeconds) return true;
    if (lastRewardedClosedAt_ >= 0.0 && clock_ - lastRewardedClosedAt_ < s.interstitialAfterRewardedSeconds)
        return true;
    if (!interstitialShownAt_.empty() && clock_ - interstitialShownAt_.back() < s.interstitialPacingSeconds)
        return true;
    if (s.interstitialCapPerHour > 0) {
        const auto inLastHour = std::count_if(interstitialShownAt_.begin(), interstitialShownAt_.end(),
                                              [&](double at) { return clock_ - at < HOUR; });
        if (inLastHour >= s.interstitialCapPerHour) return true;
    }
    return false;
}

void LocalAdNetwork::OnInterstitialClose() {
    if (interstitial_ != Interstitial::Showing) return;
    // Cleared before LetGoOfScreen, which keeps the screen held for as long as it sees an
    // interstitial showing. A second press then fails the check above and posts no second close
    // event.
    interstitial_ = Interstitial::None;
    interstitialRoot_->SetActive(false);
    LetGoOfScreen();
    Post(settings_.callbackSeconds, [this] { InterstitialAdClosedEvent(); });
}

void LocalAdNetwork::OnInterstitialClick() {
    if (interstitial_ != Interstitial::Showing) return;
    Post(settings_.callbackSeconds, [this] { InterstitialAdClickedEvent(); });
}

void LocalAdNetwork::LoadRewarded(double delay) {
    if (rewardedLoading_) return;
    rewardedLoading_ = true;
    const bool fill = Roll(settings_.rewardedFillRate);
    Post(delay, [this, fill] {
        // Cleared first, or the retry below would return at once as already loading. The retry
        // goes through Post, so even a retry time of zero waits for a later frame instead of
        // recursing.
        rewardedLoading_ = false;
        rewardedAvailable_ = fill;
        // Every load attempt reports its outcome, also when availability did not change.
        RewardedVideoAvailabilityChangedEvent(fill);
        if (!fill) LoadRewarded(settings_.rewardedRetrySeconds);
    });
}

void LocalAdNetwork::ShowRewardedVideo() {
    if (!Ready("ShowRewardedVideo")) return;
    if (!rewardedAvailable_ || rewardedShowing_) {
        Post(settings_.callbackSeconds, [this] { RewardedVideoAdShowFailedEvent(NOT_READY); });
        return;
    }
    rewardedAvailable_ = false;
    if (Roll(settings_.rewardedShowFailRate)) {
        Post(settings_.callbackSeconds, [this] {
            RewardedVideoAdShowFailedEvent(SHOW_FAILED);
            RewardedVideoAvailabilityChangedEvent(false);
        });
        // Posted after the failure events, so with equal delays listeners hear that no video is
        // available before they hear the outcome of this load.
        LoadRewarded(settings_.rewardedLoadSeconds);
        return;
    }
    rewardedShowing_ = true;
    rewardedLeft_ = std::max(0.0, settings_.rewardedVideoSeconds);
    RefreshCountdown();
    TakeScreen(*rewardedRoot_);
    Post(settings_.callbackSeconds, [this] {
        RewardedVideoAdOpenedEvent();
        RewardedVideoAdStartedEvent();
        RewardedVideoAvailabilityChangedEvent(false);
    });
}

void LocalAdNetwork::RefreshCountdown() {
    // Rounds up, so 4.2 seconds left reads 5 and the label reaches 0 only at the end. The small
    // subtraction keeps a rounding error such as 3.0000000001 from reading 4.
    const int seconds = static_cast<int>(std::ceil(rewardedLeft_ - 1e-9));
    countdown_->text = ReplacePlaceholder(settings_.countdownText, std::to_string(std::max(0, seconds)));
    if (progress_) {
        const double total = settings_.rewardedVideoSeconds;
        // With 2 of 5 seconds left the bar is 0.6 full. A video without length shows a full bar,
        // which avoids dividing by zero.
        progress_->fillAmount = total > 0.0 ? static_cast<float>(1.0 - rewardedLeft_ / total) : 1.f;
    }
}

// Shared end of a video that ran out (earned) and one that was skipped. Both close the overlay,
// start the interstitial hold and load the next video; only an earned one raises the ended and
// rewarded events, ahead of the closed event.
void LocalAdNetwork::FinishRewarded(bool earned) {
    rewardedShowing_ = false;
    lastRewardedClosedAt_ = clock_;
    rewardedLeft_ = 0.0;
    rewardedRoot_->SetActive(false);
    LetGoOfScreen();
    Post(settings_.callbackSeconds, [this, earned] {
        if (earned) {
            RewardedVideoAdEndedEvent();
            RewardedVideoAdRewardedEvent(settings_.placement);
        }
        RewardedVideoAdClosedEvent();
    });
    LoadRewarded(settings_.rewardedLoadSeconds);
}

void LocalAdNetwork::OnRewardedSkip() {
    if (rewardedShowing_) FinishRewarded(false);
}

void LocalAdNetwork::Update() {
    if (!paused_) clock_ += GetRuntime().Time().UnscaledDeltaTime();
    // The oldest show is at the front. One shown at 100 drops out at 3700, matching the "less than
    // an hour" test in InterstitialPaced.
    while (!interstitialShownAt_.empty() && clock_ - interstitialShownAt_.front() >= HOUR)
        interstitialShownAt_.erase(interstitialShownAt_.begin());
    if (rewardedShowing_ && !paused_) {
        rewardedLeft_ = std::max(0.0, rewardedLeft_ - GetRuntime().Time().UnscaledDeltaTime());
        RefreshCountdown();
        if (rewardedLeft_ <= 0.0) FinishRewarded(true);
    }
    // Comes last, yet events posted by FinishRewarded above still wait, as they carry the current
    // frame number. While paused, callbacks stay queued.
    if (!paused_) DeliverDue();
}

void LocalAdNetwork::OnDestroy() {
    Engine::Runtime& runtime = GetRuntime();
    runtime.ReleaseScreen(this);
    // Unregisters only itself, so another network registered in the meantime stays in place.
    if (runtime.GetService<AdNetwork>() == static_cast<AdNetwork*>(this))
        runtime.SetService<AdNetwork>(nullptr);
}

}  // namespace Sdk
