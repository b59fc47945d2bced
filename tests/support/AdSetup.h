#pragma once
// How the ad tests open the game (GameFixture): a later level of the run over a fresh state whose
// daily reward is not yet claimed, seed 11, the local ad network with `settings`, played at 60 Hz.
#include "services/AdNetworkController.h"
#include "services/AdsView.h"
#include "support/GameFixture.h"

namespace TestSupport {

// `ads`: the player has not bought their removal; `sound`: the saved sound switch.
inline GameSetup AdSetup(const Sdk::LocalAdNetworkSettings& settings, bool ads = true, bool sound = true) {
    return GameSetup().Seed(11).RewardClaimed(false).Ads(settings).Saved([ads, sound](Data::UserData& u) {
        u.Ads = ads;
        u.Sound = sound;
    });
}

inline Ads::AdNetworkController& AdController(GameFixture& play) {
    return Ads::AdNetworkController::Instance(play.Runtime());
}

}  // namespace TestSupport
