/*
 * Builds the local ad network's settings from a JSON settings asset. Load opens the asset and
 * hands its root to FromJson, which also works on a root that is already open. Each numeric field
 * is read with the range it may take, and both text fields are read as non-empty strings.
 */
#include "data/AdNetworkSettings.h"

#include "data/SettingsReader.h"

namespace Data {

Sdk::LocalAdNetworkSettings AdNetworkSettings::Load(const Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

Sdk::LocalAdNetworkSettings AdNetworkSettings::FromJson(const SettingsNode& root) {
    // Ten minutes, the upper bound for load, callback, retry and video times.
    constexpr double MAX_SECONDS = 600.0;
    // Rates are fractions, not percentages: 0.25 means one in four.
    auto rate = [&](std::string_view field) { return root[field].Number(0.0, 1.0); };
    auto seconds = [&](std::string_view field) { return root[field].Number(0.0, MAX_SECONDS); };
    Sdk::LocalAdNetworkSettings s;
    s.bannerFillRate = rate("_bannerFillRate");
    s.interstitialFillRate = rate("_interstitialFillRate");
    s.rewardedFillRate = rate("_rewardedFillRate");
    s.interstitialShowFailRate = rate("_interstitialShowFailRate");
    s.rewardedShowFailRate = rate("_rewardedShowFailRate");
    s.callbackSeconds = seconds("_callbackSeconds");
    s.bannerLoadSeconds = seconds("_bannerLoadSeconds");
    s.interstitialLoadSeconds = seconds("_interstitialLoadSeconds");
    s.rewardedLoadSeconds = seconds("_rewardedLoadSeconds");
    s.rewardedRetrySeconds = seconds("_rewardedRetrySeconds");
    s.rewardedVideoSeconds = seconds("_rewardedVideoSeconds");
    // Pacing gaps get a wider bound than the times above, a full day (24 * 3600 seconds).
    constexpr double MAX_PACING_SECONDS = 86400.0;
    auto pacing = [&](std::string_view field) { return root[field].Number(0.0, MAX_PACING_SECONDS); };
    s.interstitialPacingSeconds = pacing("_interstitialPacingSeconds");
    s.interstitialAfterRewardedSeconds = pacing("_interstitialAfterRewardedSeconds");
    s.interstitialStartDelaySeconds = pacing("_interstitialStartDelaySeconds");
    // The upper bound equals one interstitial per second over an hour, and values in this range
    // fit an int, so the cast loses nothing.
    s.interstitialCapPerHour = static_cast<int>(root["_interstitialCapPerHour"].Integer(0, 3600));
    s.countdownText = root["_countdownText"].NonEmptyString();
    s.placement = root["_placement"].NonEmptyString();
    return s;
}

}  // namespace Data
