// The out-of-hints window with the local ad network playing real rewarded videos: watched,
// skipped, failed and unavailable, and the window after the level's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "blending/SmoothieView.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "selection/HintView.h"
#include "selection/HintWindowView.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;
using DefaultNamespace::Window::Hint::HintWindowView;

// Plays the out-of-hints offer in a real level 5, from the hint button's tap through the video's
// answer to the saved hint count. A test calls Open, which builds the game and fills the three
// pointers, then OpenOffer, which needs zero hints left so that the tap brings up the window. From
// there it taps, lets game time pass and checks visibility, saved hints and recorded events. Both
// helpers use fatal assertions, which leave just the helper, so tests wrap them in
// ASSERT_NO_FATAL_FAILURE to stop as well.
struct HintWindow : ::testing::Test {
    TestSupport::GameFixture g;
    Sdk::LocalAdNetwork* network = nullptr;
    HintWindowView* window = nullptr;
    DefaultNamespace::HintView* button = nullptr;

    // Level 5 (no free hints) with `hints` left and an ad network with `settings`.
    void Open(Sdk::LocalAdNetworkSettings settings, std::uint16_t hints = 0) {
        // Overrides the caller's value, so the waits in the tests can rely on it: 0.5 s is still
        // inside the video and 4.0 s is past its end.
        settings.rewardedVideoSeconds = 3.0;
        ASSERT_TRUE(g.Open(TestSupport::GameSetup()
                               .Seed(3)
                               .Saved([&](Data::UserData& u) {
                                   u.Level = 5;
                                   u.Hints = hints;
                               })
                               .Ads(settings)));
        network = g.network;
        g.Begin();
        g.Seconds(0.5);  // the network reports its first video
        window = g.Find<HintWindowView>();
        button = g.Find<DefaultNamespace::HintView>();
        ASSERT_TRUE(window && button);
        // Drops what the start of the level recorded, so the counts in a test begin at zero.
        g.Events().Clear();
    }
    void OpenOffer() {
        g.Tap(button->Object());
        g.Seconds(0.5);  // the window's entrance
        ASSERT_TRUE(window->IsVisible());
    }
    // Reads the saved state afresh on each call, so a reward that was never saved would fail the
    // test.
    int Hints() { return Data::UserData::Load(g.game->Prefs())->Hints; }
};

TEST_F(HintWindow, AWatchedVideoAddsTheRewardAndTheNextTapSpendsOne) {
    ASSERT_NO_FATAL_FAILURE(Open({}));
    ASSERT_NO_FATAL_FAILURE(OpenOffer());
    EXPECT_EQ(g.Events().Count(GameEvent::ShowOutOfHints), 1);
    ASSERT_TRUE(window->GetButton()->interactable) << "a video is ready";
    g.Tap(window->GetButton()->Object());
    EXPECT_EQ(g.Events().Count(GameEvent::RVRequest), 1);
    EXPECT_EQ(g.Events().Count(GameEvent::RVShown), 0) << "the answer never comes within the request";
    g.Seconds(4.0);  // the whole video
    ASSERT_EQ(g.Events().Count(GameEvent::RVShown), 1);
    EXPECT_FALSE(window->IsVisible());
    // The level opened with zero hints, so the whole saved count must equal the reward.
    EXPECT_EQ(Hints(), g.Get<::VisualSettings>()->RvHintReward());
    EXPECT_EQ(button->Count()->text, std::to_string(g.Get<::VisualSettings>()->RvHintReward()));
    EXPECT_FALSE(g.Scene().Find("GameRoot/Backdrop")->ActiveSelf());
    g.Seconds(0.5);
    g.Tap(button->Object());
    EXPECT_EQ(g.Events().Count(GameEvent::ShowGlassMarks), 1);
    EXPECT_EQ(Hints(), g.Get<::VisualSettings>()->RvHintReward() - 1);
}

TEST_F(HintWindow, ASkippedVideoGivesNothingAndLeavesTheGlassFree) {
    ASSERT_NO_FATAL_FAILURE(Open({}));
    ASSERT_NO_FATAL_FAILURE(OpenOffer());
    g.Tap(window->GetButton()->Object());
    g.Seconds(0.5);
    g.Tap(network->RewardedSkipObject());
    g.Seconds(1.0);
    EXPECT_EQ(Hints(), 0);
    // RVShown counts answers, not rewards: a skipped video sends it too, while the hints stay at
    // zero.
    ASSERT_EQ(g.Events().Count(GameEvent::RVShown), 1) << "the skipped video answers";
    EXPECT_FALSE(window->IsVisible()) << "as a failed video does, the answer closes the offer";
    EXPECT_EQ(g.Events().Count(GameEvent::OutOfHintsHidden), 1);
    g.Seconds(0.5);
    EXPECT_FALSE(g.Scene().Find("GameRoot/Backdrop")->ActiveSelf());
    // The hidden window stays in the scene but does not catch the presses meant for the glass.
    auto* glass = g.Find<DefaultNamespace::SmoothieView>();
    // The hit may be a child of the glass, so the loop climbs its parents. If something else
    // caught the press, it ends at null and the comparison fails.
    const Engine::GameObject* hit = g.Runtime().HitTest(glass->Object().WorldPosition());
    while (hit && hit != &glass->Object()) hit = hit->Parent();
    EXPECT_EQ(hit, &glass->Object());
}

TEST_F(HintWindow, AFailedVideoClosesTheWindowWithoutHints) {
    Sdk::LocalAdNetworkSettings s;
    s.rewardedShowFailRate = 1.0;
    ASSERT_NO_FATAL_FAILURE(Open(s));
    ASSERT_NO_FATAL_FAILURE(OpenOffer());
    g.Tap(window->GetButton()->Object());
    // One second is shorter than the three-second video, so this answer can't come from a video
    // played to its end.
    g.Seconds(1.0);
    ASSERT_EQ(g.Events().Count(GameEvent::RVShown), 1);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(g.Events().Count(GameEvent::HintUpdate), 1);
    EXPECT_EQ(Hints(), 0);
}

TEST_F(HintWindow, WithoutAVideoTheButtonIsOffAndAfterTheLevelTheWindowStaysShut) {
    Sdk::LocalAdNetworkSettings s;
    // No video ever fills, so the offer opens with its button off and in the unavailable look.
    s.rewardedFillRate = 0.0;
    ASSERT_NO_FATAL_FAILURE(Open(s));
    ASSERT_NO_FATAL_FAILURE(OpenOffer());
    EXPECT_FALSE(window->GetButton()->interactable);
    const auto& look = g.Get<::VisualSettings>()->RvAvailableSetting();
    EXPECT_EQ(window->Background()->sprite, look.GetBackground(false));
    EXPECT_EQ(window->HintText()->color, look.GetTextColor(false));
    g.Tap(window->GetButton()->Object());
    EXPECT_EQ(g.Events().Count(GameEvent::RVRequest), 0);
    g.Tap({540.f, 300.f});
    ASSERT_FALSE(window->IsVisible());

    g.Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(false, 10));
    g.Events().Clear();
    button->Click();  // the backdrop covers the button for good now
    // The button still announces the empty hints; it is the window that must ignore the event once
    // the level is over.
    EXPECT_EQ(g.Events().Count(GameEvent::ShowOutOfHints), 1);
    // The same wait as for the entrance, so a window that opened after all would be seen.
    g.Seconds(0.5);
    EXPECT_FALSE(window->IsVisible());
}

}  // namespace
