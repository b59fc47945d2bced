// Rewarded videos as the screens ask for them: a requester listens to RVShown, dispatches
// RVRequest and reads the answer once, through the real controller, the persistent ad network
// controller and the local network's video with its countdown and skip control.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "data/interfaces/IRVController.h"
#include "support/AdSetup.h"

namespace {

using Data::GameEvent;
using TestSupport::QuickAds;

// A screen that offers a video: it follows availability while open and takes one answer per tap.
struct Requester {
    Core::EventDispatcher* dispatcher = nullptr;
    std::shared_ptr<RV::IRVController> rv;
    std::vector<bool> answers;
    int availabilityChanges = 0;
    bool buttonEnabled = false;
    int shownDuringRequest = 0;

    void Open(Core::EventDispatcher& d, std::shared_ptr<RV::IRVController> controller) {
        dispatcher = &d;
        rv = std::move(controller);
        rv->OnAvailableChange.Connect(this, &Requester::OnAvailableChange);
        buttonEnabled = rv->IsAvailable();
    }
    void Close() {
        rv->OnAvailableChange.Disconnect(this, &Requester::OnAvailableChange);
        dispatcher->RemoveListener<GameEvent::RVShown>(this, &Requester::OnRVShown);
    }
    void Tap() {
        dispatcher->AddListener<GameEvent::RVShown>(this, &Requester::OnRVShown);
        const size_t before = answers.size();
        dispatcher->Dispatch<GameEvent::RVRequest>();
        shownDuringRequest += static_cast<int>(answers.size() - before);
    }
    void OnAvailableChange() {
        ++availabilityChanges;
        buttonEnabled = rv->IsAvailable();
    }
    void OnRVShown(bool earned) {
        dispatcher->RemoveListener<GameEvent::RVShown>(this, &Requester::OnRVShown);
        answers.push_back(earned);
    }
};

// The game with the local ad network, played frame by frame at 60 Hz.
class AdGame : public TestSupport::GameFixture {
  public:
    bool Start(const Sdk::LocalAdNetworkSettings& settings, bool ads = true) {
        return Open(TestSupport::AdSetup(settings, ads));
    }
    Ads::AdNetworkController& Controller() { return TestSupport::AdController(*this); }
};

class RVTest : public ::testing::Test, public AdGame {
  protected:
    // The first requester of the scene makes the level's controller.
    void OpenRequester(Requester& r) {
        r.Open(Dispatcher(), Context().GetInjector().Get<RV::IRVController>());
    }
    void TearDown() override {
        if (game && opened) screen.Close();
    }
    Requester screen;
    bool opened = false;
};

TEST_F(RVTest, AnAvailableVideoPlaysItsCountdownAndEarnsOneReward) {
    ASSERT_TRUE(Start(QuickAds()));
    OpenRequester(screen);
    opened = true;
    EXPECT_FALSE(screen.buttonEnabled);
    Frames(3);
    // The ad network reported a video: the open screen's button turns on without reopening.
    EXPECT_EQ(screen.availabilityChanges, 1);
    EXPECT_TRUE(screen.buttonEnabled);

    screen.Tap();
    EXPECT_EQ(screen.shownDuringRequest, 0);
    EXPECT_TRUE(network->RewardedShowing());
    EXPECT_EQ(network->RewardedCountdown().text, "Reward in 3");
    Seconds(1.5);
    EXPECT_EQ(network->RewardedCountdown().text, "Reward in 2");
    EXPECT_TRUE(screen.answers.empty());
    Seconds(1.6);
    EXPECT_FALSE(network->RewardedShowing());
    Frames(2);
    EXPECT_EQ(screen.answers, std::vector<bool>{true});
    // The next video loads after the last one closed.
    EXPECT_TRUE(screen.buttonEnabled);
    Seconds(2.0);
    EXPECT_EQ(screen.answers.size(), 1u);
}

TEST_F(RVTest, OutcomesOfARequest) {
    struct Case {
        const char* name;
        double fill;
        double showFail;
        bool skip;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"unavailable: refused on a later frame", 0.0, 0.0, false, {false}},
        {"failed to show", 1.0, 1.0, false, {false}},
        {"skipped: earns nothing, and says so", 1.0, 0.0, true, {false}},
        {"watched", 1.0, 0.0, false, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RVTest::AdGame g;
        auto settings = QuickAds();
        settings.rewardedFillRate = c.fill;
        settings.rewardedShowFailRate = c.showFail;
        settings.rewardedRetrySeconds = 1.0;
        ASSERT_TRUE(g.Start(settings));
        Requester r;
        r.Open(g.Dispatcher(), g.Context().GetInjector().Get<RV::IRVController>());
        g.Frames(3);
        EXPECT_EQ(r.buttonEnabled, c.fill > 0.0);
        r.Tap();
        EXPECT_EQ(r.shownDuringRequest, 0);
        if (c.skip) {
            ASSERT_TRUE(g.network->RewardedShowing());
            g.Seconds(1.0);
            g.Tap(g.network->RewardedSkipObject());
            EXPECT_FALSE(g.network->RewardedShowing());
        }
        g.Seconds(5.0);
        EXPECT_EQ(r.answers, c.answers);
        r.Close();
    }
}

TEST_F(RVTest, EveryAvailabilityReportIsPassedOnAlsoWhenUnchanged) {
    auto settings = QuickAds();
    settings.rewardedFillRate = 0.0;
    settings.rewardedRetrySeconds = 1.0;
    ASSERT_TRUE(Start(settings));
    OpenRequester(screen);
    opened = true;
    Frames(3);
    EXPECT_EQ(screen.availabilityChanges, 1);
    Seconds(1.05);
    EXPECT_EQ(screen.availabilityChanges, 2);
    EXPECT_FALSE(screen.rv->IsAvailable());
}

TEST_F(RVTest, TheControllerReadsTheLiveAnswerWhenItIsMade) {
    ASSERT_TRUE(Start(QuickAds()));
    Frames(3);
    ASSERT_TRUE(Controller().IsRewardedReady());
    OpenRequester(screen);
    opened = true;
    EXPECT_TRUE(screen.rv->IsAvailable());
    EXPECT_EQ(screen.availabilityChanges, 0);
}

TEST_F(RVTest, ASecondTapWhileTheVideoPlaysGetsNoSecondAnswer) {
    ASSERT_TRUE(Start(QuickAds()));
    OpenRequester(screen);
    opened = true;
    Frames(3);
    screen.Tap();
    // The cached flag may still say "available"; the network has no second video.
    Frames(1);
    screen.Tap();
    Seconds(4.0);
    EXPECT_EQ(screen.answers, std::vector<bool>{true});
}

TEST_F(RVTest, AnAppInTheBackgroundHoldsTheVideo) {
    ASSERT_TRUE(Start(QuickAds()));
    OpenRequester(screen);
    opened = true;
    Frames(3);
    screen.Tap();
    Seconds(1.0);
    Runtime().SetApplicationPaused(true);
    Seconds(5.0);
    EXPECT_TRUE(network->RewardedShowing());
    EXPECT_EQ(network->RewardedCountdown().text, "Reward in 2");
    Runtime().SetApplicationPaused(false);
    Seconds(2.2);
    EXPECT_EQ(screen.answers, std::vector<bool>{true});
}

TEST_F(RVTest, ASceneThatEndsBeforeTheAnswerIsNeverAnswered) {
    ASSERT_TRUE(Start(QuickAds()));
    Requester old;
    old.Open(Dispatcher(), Context().GetInjector().Get<RV::IRVController>());
    Frames(3);
    old.Tap();
    ASSERT_TRUE(network->RewardedShowing());
    // The old screen still holds the old level's controller, which ends with its context all the
    // same: it neither hears the ad network nor dispatches on the dispatcher that has gone.
    Reload();
    const int oldChanges = old.availabilityChanges;

    // The next level's screen is open but did not ask.
    OpenRequester(screen);
    opened = true;
    int shown = 0;
    const int observer = Dispatcher().AddObserver([&](const Core::EventRecord& r) {
        if (r.type == GameEvent::RVShown) ++shown;
    });
    Seconds(4.0);
    Dispatcher().RemoveObserver(observer);
    EXPECT_TRUE(old.answers.empty());
    EXPECT_EQ(old.availabilityChanges, oldChanges);
    EXPECT_GE(screen.availabilityChanges, 1);
    EXPECT_TRUE(screen.answers.empty());
    // Only the new level's controller passes the late reward on, once, to nobody waiting.
    EXPECT_LE(shown, 1);
}

}  // namespace
