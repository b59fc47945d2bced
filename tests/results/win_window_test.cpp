// The win window on the real game scene: the coins of the level, the finished smoothie, and the
// way on through Continue with one interstitial request as it starts hiding and one NextLevel,
// whatever is tapped and however fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "support/ResultWindowsFixture.h"

namespace {

using Data::GameEvent;

// The helpers here use ASSERT_ macros, which return only from the helper they stand in. Callers
// therefore wrap them in ASSERT_NO_FATAL_FAILURE; without it a test would go on and read a window
// that was never reached.
class WinWindow : public TestSupport::ResultWindowsFixture {
  protected:
    // Wins the level at `percent` and taps through the complete window up to the win window.
    void WinAndReachTheWindow(std::uint8_t percent) {
        Finish(true, percent);
        ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
        ASSERT_EQ(CountThisLevel(GameEvent::LevelWin), 1);
        ASSERT_TRUE(win->Object().ActiveSelf());
    }
    // `events` holds one list per started level, so index 0 stays the finished level even after
    // the next one runs. There is no range check: `level` must be below events.size().
    int InLevel(size_t level, GameEvent e) const {
        return static_cast<int>(std::count(events[level].begin(), events[level].end(), e));
    }
};

TEST_F(WinWindow, ShowsTheLevelsCoinsAndTheFinishedSmoothieAfterTheyWereCredited) {
    ASSERT_NO_FATAL_FAILURE(Start(3, 40));
    // Copied before the win, so the credit can be measured: with 40 coins saved and a win at 87%,
    // the expected total is 127.
    const std::uint32_t before = userData->Coins;
    ASSERT_NO_FATAL_FAILURE(WinAndReachTheWindow(87));
    EXPECT_EQ(win->Counter()->text, "87 COINS");
    EXPECT_EQ(win->ProgressGlass()->texture, textures->ProgressTexture) << "the whole poured picture";
    EXPECT_EQ(SavedCoins(), before + 87) << "the tracker credited the level before the window opened";
    // The saved level has moved from 3 to 4 while the win window is still open, so it does not
    // depend on Continue.
    EXPECT_EQ(SavedLevel(), 4);
}

TEST_F(WinWindow, WithoutAVideoClaimIsGreyedOutAndDoesNothing) {
    // `ads` is left unset here, so no video can become ready; the WinClaim tests below set it.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WinAndReachTheWindow(90));
    const auto visual = context->GetInjector().Get<::VisualSettings>();
    const auto& looks = visual->WinWindowRvAvailableSetting();
    EXPECT_FALSE(win->ClaimButton()->interactable);
    EXPECT_FALSE(win->ButtonAnimator()->Enabled()) << "no attention animation";
    EXPECT_EQ(win->ClaimBackground()->sprite, looks.GetBackground(false));
    EXPECT_EQ(win->ClaimText()->color, looks.GetTextColor(false));
    const std::uint32_t coins = SavedCoins();
    Tap(win->ClaimButton());
    Tap(win->ClaimButton(), 1);
    // The extra frames give a late request or credit time to turn up before the counts are read.
    Tick(120);
    EXPECT_EQ(CountThisLevel(GameEvent::RVRequest), 0);
    EXPECT_EQ(SavedCoins(), coins);
    EXPECT_TRUE(win->Object().ActiveSelf()) << "the window waits for Continue";
    EXPECT_EQ(levelsStarted, 1);
}

struct TapCase {
    const char* name;
    // Counts the first tap too: 1 means no further tap, 3 means two more from the loop.
    int continueTaps;
    // Frames to let pass before each further tap; 12 at 1/60 s puts the second tap 0.2 s later.
    int gapFrames;
    bool claimFirst;  // a tap on the (unavailable) Claim button before Continue
    double frameSeconds;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case is printed as raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

// WinWindow already derives from the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring in a second Test base.
class WinContinue : public WinWindow, public ::testing::WithParamInterface<TapCase> {};

TEST_P(WinContinue, OneInterstitialRequestAsItHidesOneNextLevelAndNoSecondCredit) {
    const TapCase& c = GetParam();
    // Set before Start, so the whole run uses the frame length of the case.
    frameSeconds = c.frameSeconds;
    ASSERT_NO_FATAL_FAILURE(Start(2, 10));
    ASSERT_NO_FATAL_FAILURE(WinAndReachTheWindow(76));
    // Taken after the win was credited, so any difference at the end is a second credit.
    const std::uint32_t coins = SavedCoins();
    if (c.claimFirst) Tap(win->ClaimButton(), 2);

    // The interstitial is asked for in the frame Continue is tapped, before the window has hidden.
    Tap(win->ContinueButton());
    EXPECT_EQ(CountThisLevel(GameEvent::InterstitialRequest), 1);
    // The request comes first; NextLevel must not be out yet in the frame of the tap.
    EXPECT_EQ(CountThisLevel(GameEvent::NextLevel), 0);
    // Starts at 1 because the first tap is already made. It stops once the second level has
    // started, since later taps would no longer test the closing window.
    for (int t = 1; t < c.continueTaps && levelsStarted == 1; ++t) {
        Tick(c.gapFrames);
        Tap(win->ContinueButton(), 2);
    }
    ASSERT_TRUE(TickUntil([&] { return levelsStarted == 2; }, 240)) << "the scene never reloaded";
    // Keeps running after the reload, so that a doubled NextLevel or a second reload would show in
    // the counts below.
    Tick(120);

    // Makes index 0 valid for InLevel and rules out a third level start.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(InLevel(0, GameEvent::NextLevel), 1);
    // The win window's request and the next-level command's one.
    EXPECT_EQ(InLevel(0, GameEvent::InterstitialRequest), 2);
    EXPECT_EQ(InLevel(0, GameEvent::RVRequest), 0);
    // The first load of the scene counts as well, so 2 means a single reload.
    EXPECT_EQ(game->Runtime().SceneLoads(), 2) << "one reload";
    EXPECT_EQ(SavedCoins(), coins) << "no second credit without a video";
    EXPECT_EQ(userData->Level, 3) << "the next level runs";
    EXPECT_EQ(userData->Coins, coins);
}

// The generator turns `name` into the test name suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Results, WinContinue,
                         ::testing::Values(TapCase{"once", 1, 0, false, 1.0 / 60},
                                           TapCase{"double_tap", 2, 0, false, 1.0 / 60},
                                           TapCase{"triple_tap_144hz", 3, 1, false, 1.0 / 144},
                                           TapCase{"claim_then_continue", 1, 0, true, 1.0 / 60},
                                           TapCase{"late_second_tap", 2, 12, false, 1.0 / 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Claim through the local ad network's rewarded video ----

class WinClaim : public WinWindow {
  protected:
    void SetUp() override {
        Sdk::LocalAdNetworkSettings quick;
        // Long enough to tap or skip during the video, yet only 180 frames at 1/60 s.
        quick.rewardedVideoSeconds = 3.0;
        ads = quick;
    }
    // Plays up to the win window at 87% with 40 coins at level 3; `settings` tunes the network.
    void ReachTheWindow() {
        ASSERT_NO_FATAL_FAILURE(Start(3, 40));
        // Read between Start and the win, so before + 87 is the win's credit alone and before + 87
        // + 87 includes the claimed one: 40, 127, 214.
        before = userData->Coins;
        ASSERT_NO_FATAL_FAILURE(WinAndReachTheWindow(87));
    }
    // Counts over the whole first level, not just from the window on, and keeps doing so after the
    // next level has started.
    int AfterWinWindow(GameEvent e) const { return InLevel(0, e); }

    std::uint32_t before = 0;
};

TEST_F(WinClaim, AnEarnedRewardCreditsTheCoinsOnceMoreAndMovesOn) {
    ASSERT_NO_FATAL_FAILURE(ReachTheWindow());
    ASSERT_TRUE(TickUntil([&] { return win->ClaimButton()->interactable; }, 300)) << "a video is ready";
    const auto& looks = context->GetInjector().Get<::VisualSettings>()->WinWindowRvAvailableSetting();
    EXPECT_EQ(win->ClaimBackground()->sprite, looks.GetBackground(true));
    EXPECT_TRUE(win->ButtonAnimator()->Enabled());
    EXPECT_EQ(SavedCoins(), before + 87);

    Tap(win->ClaimButton());
    EXPECT_EQ(CountThisLevel(GameEvent::RVRequest), 1);
    ASSERT_TRUE(TickUntil([&] { return network->RewardedShowing(); }, 60)) << "the video plays";
    // The video covers the screen; taps meanwhile reach no window.
    Tap(win->ContinueButton());
    // Continue sends this request at once when a tap reaches it, so a count of 0 proves the tap
    // was swallowed.
    EXPECT_EQ(CountThisLevel(GameEvent::InterstitialRequest), 0);
    ASSERT_TRUE(TickUntil([&] { return levelsStarted == 2; }, 600)) << "the level never moved on";
    Tick(60);
    EXPECT_EQ(AfterWinWindow(GameEvent::RVShown), 1);
    EXPECT_EQ(AfterWinWindow(GameEvent::NextLevel), 1);
    EXPECT_EQ(SavedCoins(), before + 87 + 87) << "credited a second time";
    EXPECT_EQ(userData->Coins, before + 174) << "the next level starts with both credits";
    EXPECT_EQ(userData->Level, 4);
}

TEST_F(WinClaim, AFailedVideoGrantsNothingAndStillMovesOn) {
    // Changed before the level starts. Loading still succeeds, so Claim turns on and only the
    // showing fails.
    ads->rewardedShowFailRate = 1.0;
    ASSERT_NO_FATAL_FAILURE(ReachTheWindow());
    ASSERT_TRUE(TickUntil([&] { return win->ClaimButton()->interactable; }, 300));
    Tap(win->ClaimButton());
    ASSERT_TRUE(TickUntil([&] { return levelsStarted == 2; }, 600)) << "a failed video closes the window";
    // RVShown arrives once for earned, failed and skipped videos alike; only the coins tell the
    // outcomes apart.
    EXPECT_EQ(AfterWinWindow(GameEvent::RVShown), 1);
    EXPECT_EQ(AfterWinWindow(GameEvent::NextLevel), 1);
    EXPECT_EQ(SavedCoins(), before + 87);
    EXPECT_EQ(userData->Level, 4);
}

TEST_F(WinClaim, ASkippedVideoGrantsNothingAndMovesOnLikeAFailedOne) {
    ASSERT_NO_FATAL_FAILURE(ReachTheWindow());
    ASSERT_TRUE(TickUntil([&] { return win->ClaimButton()->interactable; }, 300));
    Tap(win->ClaimButton());
    ASSERT_TRUE(TickUntil([&] { return network->RewardedShowing(); }, 60));
    // Skipped: the closed video answers "not earned", so the window does not wait for ever.
    TickSeconds(0.5);
    Tap(network->RewardedSkipObject());
    ASSERT_TRUE(TickUntil([&] { return levelsStarted == 2; }, 600)) << "the skipped video left the window";
    EXPECT_EQ(AfterWinWindow(GameEvent::RVShown), 1);
    EXPECT_EQ(AfterWinWindow(GameEvent::NextLevel), 1);
    EXPECT_EQ(SavedCoins(), before + 87) << "no reward, no second credit";
}

TEST_F(WinClaim, AVideoReadyLaterTurnsClaimOnWithoutReopening) {
    // Slow enough that the window opens before the video has loaded, which the next check relies
    // on.
    ads->rewardedLoadSeconds = 8.0;
    ASSERT_NO_FATAL_FAILURE(ReachTheWindow());
    EXPECT_FALSE(win->ClaimButton()->interactable) << "no video yet";
    ASSERT_TRUE(TickUntil([&] { return win->ClaimButton()->interactable; }, 60 * 12)) << "the video loaded";
    EXPECT_TRUE(win->ButtonAnimator()->Enabled());
    EXPECT_TRUE(win->Object().ActiveSelf());
}

struct ClaimTapCase {
    const char* name;
    int claimTaps;  // quick taps on Claim before the video covers the screen
    int afterTaps;  // taps on Claim and Continue once the reward has come, while the window hides
    double frameSeconds;
};
void PrintTo(const ClaimTapCase& c, std::ostream* os) {
    *os << c.name;
}

class ClaimTaps : public WinClaim, public ::testing::WithParamInterface<ClaimTapCase> {};

TEST_P(ClaimTaps, OneCreditAndOneNextLevelHoweverFastTheTaps) {
    const ClaimTapCase& c = GetParam();
    frameSeconds = c.frameSeconds;
    ASSERT_NO_FATAL_FAILURE(ReachTheWindow());
    ASSERT_TRUE(TickUntil([&] { return win->ClaimButton()->interactable; }, 600));
    // The first tap asks for the video; the quick ones after it must not lead to a second showing.
    for (int t = 0; t < c.claimTaps; ++t) Tap(win->ClaimButton(), 1);
    ASSERT_TRUE(TickUntil([&] { return CountThisLevel(GameEvent::RVShown) == 1; }, 2000))
        << "the reward came";
    for (int t = 0; t < c.afterTaps && levelsStarted == 1; ++t) {
        Tap(win->ClaimButton(), 1);
        // Checked again because the tap on Claim may already have let the scene reload.
        if (levelsStarted == 1) Tap(win->ContinueButton(), 1);
    }
    ASSERT_TRUE(TickUntil([&] { return levelsStarted == 2; }, 600));
    Tick(120);
    EXPECT_EQ(AfterWinWindow(GameEvent::NextLevel), 1);
    EXPECT_EQ(AfterWinWindow(GameEvent::RVShown), 1);
    // One win credit and one claimed credit, 40 + 87 + 87 = 214, however many taps were made.
    EXPECT_EQ(SavedCoins(), before + 87 + 87);
    EXPECT_EQ(game->Runtime().SceneLoads(), 2);
}

INSTANTIATE_TEST_SUITE_P(Results, ClaimTaps,
                         ::testing::Values(ClaimTapCase{"single", 1, 0, 1.0 / 60},
                                           ClaimTapCase{"double_claim", 2, 0, 1.0 / 60},
                                           ClaimTapCase{"triple_claim_then_spam_144hz", 3, 3, 1.0 / 144},
                                           ClaimTapCase{"claim_then_spam", 1, 2, 1.0 / 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
