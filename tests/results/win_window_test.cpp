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

class WinWindow : public TestSupport::ResultWindowsFixture {
  protected:
    // Wins the level at `percent` and taps through the complete window up to the win window.
    void WinAndReachTheWindow(std::uint8_t percent) {
        Finish(true, percent);
        ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
        ASSERT_EQ(CountThisLevel(GameEvent::LevelWin), 1);
        ASSERT_TRUE(win->Object().ActiveSelf());
    }
    int InLevel(size_t level, GameEvent e) const {
        return static_cast<int>(std::count(events[level].begin(), events[level].end(), e));
    }
};

TEST_F(WinWindow, ShowsTheLevelsCoinsAndTheFinishedSmoothieAfterTheyWereCredited) {
    ASSERT_NO_FATAL_FAILURE(Start(3, 40));
    const std::uint32_t before = userData->Coins;
    ASSERT_NO_FATAL_FAILURE(WinAndReachTheWindow(87));
    EXPECT_EQ(win->Counter()->text, "87 COINS");
    EXPECT_EQ(win->ProgressGlass()->texture, textures->ProgressTexture) << "the whole poured picture";
    EXPECT_EQ(SavedCoins(), before + 87) << "the tracker credited the level before the window opened";
    EXPECT_EQ(SavedLevel(), 4);
}

TEST_F(WinWindow, WithoutAVideoClaimIsGreyedOutAndDoesNothing) {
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
    Tick(120);
    EXPECT_EQ(CountThisLevel(GameEvent::RVRequest), 0);
    EXPECT_EQ(SavedCoins(), coins);
    EXPECT_TRUE(win->Object().ActiveSelf()) << "the window waits for Continue";
    EXPECT_EQ(levelsStarted, 1);
}

struct TapCase {
    const char* name;
    int continueTaps;
    int gapFrames;
    bool claimFirst;  // a tap on the (unavailable) Claim button before Continue
    double frameSeconds;
};
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class WinContinue : public WinWindow, public ::testing::WithParamInterface<TapCase> {};

TEST_P(WinContinue, OneInterstitialRequestAsItHidesOneNextLevelAndNoSecondCredit) {
    const TapCase& c = GetParam();
    frameSeconds = c.frameSeconds;
    ASSERT_NO_FATAL_FAILURE(Start(2, 10));
    ASSERT_NO_FATAL_FAILURE(WinAndReachTheWindow(76));
    const std::uint32_t coins = SavedCoins();
    if (c.claimFirst) Tap(win->ClaimButton(), 2);

    // The interstitial is asked for in the frame Continue is tapped, before the window has hidden.
    Tap(win->ContinueButton());
    EXPECT_EQ(CountThisLevel(GameEvent::InterstitialRequest), 1);
    EXPECT_EQ(CountThisLevel(GameEvent::NextLevel), 0);
    for (int t = 1; t < c.continueTaps && levelsStarted == 1; ++t) {
        Tick(c.gapFrames);
        Tap(win->ContinueButton(), 2);
    }
    ASSERT_TRUE(TickUntil([&] { return levelsStarted == 2; }, 240)) << "the scene never reloaded";
    Tick(120);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(InLevel(0, GameEvent::NextLevel), 1);
    // The win window's request and the next-level command's one.
    EXPECT_EQ(InLevel(0, GameEvent::InterstitialRequest), 2);
    EXPECT_EQ(InLevel(0, GameEvent::RVRequest), 0);
    EXPECT_EQ(game->Runtime().SceneLoads(), 2) << "one reload";
    EXPECT_EQ(SavedCoins(), coins) << "no second credit without a video";
    EXPECT_EQ(userData->Level, 3) << "the next level runs";
    EXPECT_EQ(userData->Coins, coins);
}

INSTANTIATE_TEST_SUITE_P(Results, WinContinue,
                         ::testing::Values(TapCase{"once", 1, 0, false, 1.0 / 60},
                                           TapCase{"double_tap", 2, 0, false, 1.0 / 60},
                                           TapCase{"triple_tap_144hz", 3, 1, false, 1.0 / 144},
                                           TapCase{"claim_then_continue", 1, 0, true, 1.0 / 60},
                                           TapCase{"late_second_tap", 2, 12, false, 1.0 / 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
