// The persistent controller over an SDK that answers inside its own calls, as some phone SDKs do
// for an immediate failure: the controller holds such answers back to the next frame, so RVShown
// still never arrives during the dispatch of RVRequest.
#include <gtest/gtest.h>

#include <vector>

#include "data/interfaces/IRVController.h"
#include "platform/sdk/AdNetwork.h"
#include "support/AdSetup.h"

namespace {

using Data::GameEvent;

// An SDK whose rewarded video is always available and always fails at once, inside the call.
class ImpatientSdk : public Sdk::AdNetwork {
  public:
    void Init(const std::string&) override { ++inits; }
    void ValidateIntegration() override {}
    void ShouldTrackNetworkState(bool) override {}
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void LoadBanner(Sdk::BannerSize, Sdk::BannerPosition) override { BannerAdLoadedEvent(); }
    void DisplayBanner() override {}
    void HideBanner() override {}
    void LoadInterstitial() override {}
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedVideoAvailable() const override { return true; }
    void ShowRewardedVideo() override { RewardedVideoAdShowFailedEvent({1, "at once"}); }

    int inits = 0;
    std::vector<bool> pauses;
};

// The game with this SDK in place of the local ad network.
class ImpatientGame : public TestSupport::GameFixture {
  public:
    bool Start() {
        return Open(TestSupport::AdSetup(TestSupport::QuickAds()).BeforeOpen([this](App::Game& game) {
            game.Runtime().SetService<Sdk::AdNetwork>(&sdk);
        }));
    }
    ImpatientSdk sdk;
};

TEST(AdNetworkController, AnswersGivenInsideAnSdkCallArriveOnTheNextFrame) {
    ImpatientGame g;
    ASSERT_TRUE(g.Start());
    auto& controller = Ads::AdNetworkController::Instance(g.Runtime());
    auto rv = g.Context().GetInjector().Get<RV::IRVController>();
    g.Frames(1);
    ASSERT_EQ(g.sdk.inits, 1);
    // The banner the SDK announced inside Init is taken after Init has returned.
    EXPECT_TRUE(controller.IsBannerReady());
    EXPECT_TRUE(rv->IsAvailable());

    std::vector<bool> answers;
    int observer = g.Dispatcher().AddObserver([&](const Core::EventRecord& r) {
        if (const bool* earned = r.Payload<GameEvent::RVShown>()) answers.push_back(*earned);
    });
    g.Dispatcher().Dispatch<GameEvent::RVRequest>();
    EXPECT_TRUE(answers.empty());
    g.Frames(1);
    EXPECT_EQ(answers, std::vector<bool>{false});
    g.Dispatcher().RemoveObserver(observer);

    g.Runtime().SetApplicationPaused(true);
    g.Runtime().SetApplicationPaused(false);
    EXPECT_EQ(g.sdk.pauses, (std::vector<bool>{true, false}));
    g.game.reset();
}

}  // namespace
