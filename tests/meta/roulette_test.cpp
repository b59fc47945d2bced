// The prize wheel as a player meets it on the game screen: opened by its button, spun by a tap,
// paid after the pause; the daily free spin, video spins and a second opening in the same scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "data/FileTime.h"
#include "data/RouletteConfig.h"
#include "meta/HudViews.h"
#include "meta/RouletteViews.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;
using DefaultNamespace::Roulette;
using DefaultNamespace::RouletteWindowView;
using std::chrono::duration_cast;
using std::chrono::hours;

// Plays the prize wheel from its button to the paid prize and checks when a spin is offered, where
// the wheel stops and what is saved. The fixture's Open prepares the user data, finds the window
// and sets short spin settings; it has to run before the other helpers, which use the pointers it
// fills. A spin runs from the tap through one SectorReached per turn and a pause to RouletteWon,
// followed directly by UpdateCoins. Expected prizes are taken from the sector resting at zero,
// which ties the payment to what the player sees.
Data::FileTimeTicks Hours(int h) {
    return duration_cast<Data::FileTimeTicks>(hours(h));
}

// Angle of `a` relative to the wheel's zero, folded into [-180, 180).
float Folded(float a) {
    // The shift by 180 puts the fold at the edge of the range: 350 gives fmod(530, 360) = 170 and
    // so -10. fmod keeps the sign of its first argument, so -350 gives -170, which needs the extra
    // 360 to become 190 and then 10.
    float f = std::fmod(a + 180.f, 360.f);
    if (f < 0.f) f += 360.f;
    return f - 180.f;
}

class RouletteTest : public ::testing::Test {
  protected:
    // `lastSpin`: hours since the last recorded spin (negative: it lies in the future); none = never.
    void Open(std::optional<int> lastSpin = std::nullopt,
              Sdk::LocalAdNetworkSettings ads = TestSupport::QuickAds()) {
        // A later level of the run at the display's rate, seed 7, ads bought off (no interstitial
        // covers the wheel).
        ASSERT_TRUE(
            scene.Open(TestSupport::GameSetup().Seed(7).Frame(frame).RewardClaimed(false).Ads(ads).Saved(
                [&](Data::UserData& u) {
                    u.Ads = false;
                    u.Coins = 10;
                    if (lastSpin) u.SetRouletteRotateDateTime(Data::UtcNow() - Hours(*lastSpin));
                })));
        scene.Seconds(1.5);  // the level starts by itself and the panels come up
        window = scene.Find<RouletteWindowView>();
        wheel = &window->Roulette();
        config = scene.Get<Data::RouletteConfig>();
        config->SetRotate(3);
        config->SetRotationDuration(3.f);
        config->SetShowRewardDelay(1.f);
    }
    void OpenWheel() {
        scene.Tap("GameRoot/RouletteButton");
        scene.Seconds(0.5);
        ASSERT_TRUE(window->IsVisible());
    }
    void CloseWheel() {
        scene.Tap(*window->CloseButton());
        scene.Seconds(0.6);
        ASSERT_FALSE(window->IsVisible());
    }
    bool SpinOffered() const { return wheel->SpinButton()->ActiveSelf(); }
    bool VideoOffered() const { return wheel->RvButton()->ActiveSelf(); }
    // Taps Spin and waits for the prize; returns the coins it paid.
    int SpinToPrize() {
        const int won = scene.Events().Count(GameEvent::RouletteWon);
        const std::uint32_t before = scene.Get<Data::UserData>()->Coins;
        scene.Tap(*wheel->SpinButton());
        EXPECT_TRUE(scene.Until([&] { return scene.Events().Count(GameEvent::RouletteWon) > won; }, 8.0));
        return static_cast<int>(scene.Get<Data::UserData>()->Coins - before);
    }
    // The item whose sector rests at the wheel's zero angle now.
    const Data::RouletteItem* ItemAtZero() const {
        for (auto* s : wheel->Sectors())
            if (std::abs(Folded(wheel->Angle() + s->Object().rect.rotation)) < 0.5f)
                return &s->RouletteItem();
        return nullptr;
    }

    TestSupport::GameFixture scene;
    double frame = 1.0 / 60.0;  // the display's
    RouletteWindowView* window = nullptr;
    Roulette* wheel = nullptr;
    std::shared_ptr<Data::RouletteConfig> config;
};

// One history of spins and whether it earns a free spin; an empty hour count means that no spin
// was ever recorded.
struct DayCase {
    const char* name;
    std::optional<int> hoursSinceLastSpin;
    bool freeSpin;
};

class FreeSpinDay : public RouletteTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(FreeSpinDay, IsOfferedOnceWholeDayHasPassed) {
    ASSERT_NO_FATAL_FAILURE(Open(GetParam().hoursSinceLastSpin));
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    EXPECT_EQ(SpinOffered(), GetParam().freeSpin);
    EXPECT_EQ(VideoOffered(), !GetParam().freeSpin);
    EXPECT_EQ(scene.Events().Count(GameEvent::Click), 1);
    EXPECT_EQ(scene.Events().Count(GameEvent::RouletteOpen), 1);
}

// 23 and 25 hours lie on either side of the day's edge, far enough from it that the running time
// of the test does not matter. A date in the future counts as no day passed, so setting the clock
// back earns nothing.
INSTANTIATE_TEST_SUITE_P(
    Days, FreeSpinDay,
    ::testing::Values(DayCase{"NeverSpun", std::nullopt, true}, DayCase{"SpunAnHourAgo", 1, false},
                      DayCase{"Spun23HoursAgo", 23, false}, DayCase{"Spun25HoursAgo", 25, true},
                      DayCase{"SpunAWeekAgo", 24 * 7, true}, DayCase{"ClockSetBackADay", -24, false},
                      DayCase{"ClockSetBackAWeek", -24 * 7, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouletteTest, TheWorkedExampleOfEightSectors) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(config->RouletteItems().size(), 8u);
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    ASSERT_EQ(wheel->Sectors().size(), 8u);
    EXPECT_FLOAT_EQ(wheel->Degree(), 45.f);
    // Three full turns make 1080 degrees, and draw 2 adds 135, which is three sectors of 45.
    EXPECT_FLOAT_EQ(wheel->TargetAngle(2, 3), 1215.f);
    // Draw and sector index run in opposite directions: draw 2 wins sector 5, and 1215 + 225 =
    // 1440 is four whole turns, so that sector ends at zero.
    EXPECT_EQ(wheel->WonSectorIndex(2), 5);
    EXPECT_EQ(wheel->Sectors()[5]->RouletteItem().Price(), config->RouletteItems()[5].Price());
    // Every draw rests its own sector at zero.
    for (int a = 0; a < 8; ++a) {
        // The same sum for each of the eight draws: target angle plus the winning sector's
        // rotation has to be a multiple of 360, which Folded turns into zero.
        const float rest =
            wheel->TargetAngle(a, 3) + wheel->Sectors()[wheel->WonSectorIndex(a)]->Object().rect.rotation;
        EXPECT_NEAR(Folded(rest), 0.f, 1e-3f) << a;
    }
}

// A display rate, used to run the same spin with frames of different length.
struct RateCase {
    const char* name;
    double hz;
};

class SpinAtRate : public RouletteTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(SpinAtRate, ReportsEachTurnOnceAndPaysTheSectorAtZeroAfterThePause) {
    frame = 1.0 / GetParam().hz;
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    ASSERT_TRUE(SpinOffered());
    EXPECT_TRUE(window->CloseButton()->ActiveSelf());
    EXPECT_EQ(scene.Events().Count(GameEvent::SectorReached), 0);

    const int clicks = scene.Events().Count(GameEvent::Click);
    const std::uint32_t coins = scene.Get<Data::UserData>()->Coins;
    scene.Tap(*wheel->SpinButton());
    EXPECT_EQ(scene.Events().Count(GameEvent::Click), clicks + 1);
    // Turning: no close button, a greyed spin button that ignores taps, no video button.
    scene.Seconds(0.5);
    EXPECT_FALSE(window->CloseButton()->ActiveSelf());
    EXPECT_TRUE(SpinOffered());
    EXPECT_FALSE(wheel->SpinButtonAnimator()->Enabled());
    EXPECT_EQ(wheel->SpinButtonBackground()->sprite, config->SpinButtonState()[false]);
    scene.Tap(*wheel->SpinButton());
    EXPECT_EQ(scene.Events().Count(GameEvent::Click), clicks + 1);
    EXPECT_FALSE(VideoOffered());
    // The spin is recorded at once.
    EXPECT_LE(Data::WholeDaysBetween(scene.Saved()->RouletteRotateDateTime(), Data::UtcNow()), 0);

    // Stopped after its 3 seconds, then the pause of 1 second before the prize.
    scene.Seconds(2.5);
    const float stopped = wheel->Angle();
    EXPECT_EQ(scene.Events().Count(GameEvent::SectorReached), 3);
    scene.Seconds(0.5);
    EXPECT_EQ(wheel->Angle(), stopped);
    EXPECT_EQ(scene.Events().Count(GameEvent::RouletteWon), 0);
    ASSERT_TRUE(scene.Until([&] { return scene.Events().Count(GameEvent::RouletteWon) == 1; }, 1.0));
    EXPECT_EQ(scene.Events().Count(GameEvent::SectorReached), 3);

    const Data::RouletteItem* atZero = ItemAtZero();
    ASSERT_NE(atZero, nullptr) << "no sector rests at zero; angle " << wheel->Angle();
    EXPECT_EQ(scene.Get<Data::UserData>()->Coins, coins + atZero->Price());
    EXPECT_EQ(scene.Saved()->Coins, coins + atZero->Price());
    EXPECT_EQ(window->Reward().Coins()->text, std::to_string(atZero->Price()));
    EXPECT_TRUE(window->Reward().Object().ActiveSelf());
    // The counter shows the balance right after the prize.
    const auto& r = scene.Events().records;
    auto won = std::find_if(r.begin(), r.end(), [](auto& e) { return e.type == GameEvent::RouletteWon; });
    ASSERT_NE(won, r.end());
    ASSERT_NE(won + 1, r.end());
    EXPECT_EQ((won + 1)->type, GameEvent::UpdateCoins);
    EXPECT_EQ(scene.Find<DefaultNamespace::Coins::CoinsView>()->Counter()->text,
              std::to_string(coins + atZero->Price()));
    // The prize state: close button back, the video button offers the next spin.
    EXPECT_TRUE(window->CloseButton()->ActiveSelf());
    EXPECT_FALSE(SpinOffered());
    EXPECT_TRUE(VideoOffered());
    scene.Seconds(2.0);
    EXPECT_FALSE(window->Reward().Object().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Displays, SpinAtRate,
                         ::testing::Values(RateCase{"Hz60", 60.0}, RateCase{"Hz144", 144.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouletteTest, ASecondOpeningReusesTheWheelAndSpinsFromWhereItStopped) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    scene.Shot("roulette_open");
    SpinToPrize();
    scene.Seconds(0.5);
    scene.Shot("roulette_prize");
    const float stoppedAt = wheel->Angle();
    ASSERT_NO_FATAL_FAILURE(CloseWheel());
    EXPECT_EQ(scene.Events().Count(GameEvent::RouletteHidden), 1);

    // A day later in the same scene the free spin is due again.
    scene.Get<Data::UserData>()->SetRouletteRotateDateTime(Data::UtcNow() - Hours(25));
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    ASSERT_TRUE(SpinOffered());
    EXPECT_EQ(wheel->Sectors().size(), 8u);
    EXPECT_EQ(scene.Object("GameRoot/RouletteWindow/Wheel/Container/Sectors").ChildCount(),
              9u);  // + template
    EXPECT_FLOAT_EQ(wheel->Angle(), stoppedAt);

    scene.Events().Clear();
    const int paid = SpinToPrize();
    EXPECT_EQ(scene.Events().Count(GameEvent::SectorReached), 3);
    EXPECT_EQ(scene.Events().Count(GameEvent::RouletteWon), 1);
    const Data::RouletteItem* atZero = ItemAtZero();
    ASSERT_NE(atZero, nullptr);
    EXPECT_EQ(paid, atZero->Price());
}

TEST_F(RouletteTest, ALastSpinYearsAheadRestartsTheWheelsDayAtNow) {
    // The device once ran years ahead and spun then; the clock is right again.
    ASSERT_NO_FATAL_FAILURE(Open(-24 * 365 * 5));
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    EXPECT_FALSE(SpinOffered()) << "no free spin on the day the clock is set right";
    const auto stored = scene.Saved()->RouletteRotateDateTime();
    EXPECT_LE(stored, Data::UtcNow());
    EXPECT_GE(stored, Data::UtcNow() - Hours(1)) << "the wheel's day restarted now, not in five years";
}

// Only a watched video unlocks a spin: a video that failed to show or that the player skipped
// offers the video again (a skip that paid a spin would be a free prize on every tap).
TEST_F(RouletteTest, OnlyAWatchedVideoUnlocksASpinAndTheFirstSpinIsRecorded) {
    struct Case {
        const char* name;
        double showFail;
        bool skip;
        bool earned;
    };
    const Case cases[] = {
        {"failed to show", 1.0, false, false},
        {"skipped", 0.0, true, false},
        {"watched", 0.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ads = TestSupport::QuickAds();
        ads.rewardedShowFailRate = c.showFail;
        ASSERT_NO_FATAL_FAILURE(Open(2, ads));
        const auto recorded = scene.Saved()->RouletteRotate;
        ASSERT_NO_FATAL_FAILURE(OpenWheel());
        ASSERT_TRUE(VideoOffered());
        ASSERT_TRUE(scene.Until([&] { return wheel->RvButtonAnimator()->Enabled(); }, 3.0));
        EXPECT_EQ(wheel->RvButtonBackground()->sprite, config->WatchStateSpriteConfig()[true]);

        scene.Tap(*wheel->RvButton());
        EXPECT_EQ(scene.Events().Count(GameEvent::RVRequest), 1);
        if (c.skip) {
            ASSERT_TRUE(scene.Until([&] { return scene.network->RewardedShowing(); }, 3.0));
            scene.Seconds(0.8);  // a look at the video, then the skip
            scene.Tap(scene.network->RewardedSkipObject());
        }
        ASSERT_TRUE(scene.Until([&] { return scene.Events().Count(GameEvent::RVShown) == 1; }, 8.0));
        EXPECT_EQ(*scene.Events().Of(GameEvent::RVShown).back().Payload<GameEvent::RVShown>(), c.earned);
        scene.Seconds(0.3);
        EXPECT_EQ(SpinOffered(), c.earned);
        EXPECT_EQ(VideoOffered(), !c.earned);
        if (!c.earned) {
            // Nothing was paid and nothing is stuck: the wheel closes and the next tap is not blocked.
            EXPECT_EQ(scene.Saved()->RouletteRotate, recorded);
            ASSERT_NO_FATAL_FAILURE(CloseWheel());
            continue;
        }
        SpinToPrize();
        // The video spin was the scene's first: it restarts the day.
        EXPECT_GT(scene.Saved()->RouletteRotate, recorded);
        EXPECT_LE(Data::WholeDaysBetween(scene.Saved()->RouletteRotateDateTime(), Data::UtcNow()), 0);
    }
}

TEST_F(RouletteTest, TheVideoButtonFollowsAvailabilityWithOneHandlerAcrossOpenings) {
    auto ads = TestSupport::QuickAds();
    ads.rewardedLoadSeconds = 5.0;
    ASSERT_NO_FATAL_FAILURE(Open(1, ads));
    auto rv = scene.Get<RV::IRVController>();
    const size_t handlers = rv->OnAvailableChange.Count();
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    EXPECT_FALSE(wheel->RvButtonAnimator()->Enabled());
    scene.Shot("roulette_video_waiting");
    ASSERT_TRUE(scene.Until([&] { return wheel->RvButtonAnimator()->Enabled(); }, 6.0));
    EXPECT_EQ(rv->OnAvailableChange.Count(), handlers + 1);
    ASSERT_NO_FATAL_FAILURE(CloseWheel());
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    ASSERT_NO_FATAL_FAILURE(CloseWheel());
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    EXPECT_EQ(rv->OnAvailableChange.Count(), handlers + 1);
}

TEST_F(RouletteTest, TheGearButtonStepsAsideWhileTheWheelIsOpen) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& gear = scene.Object("GameRoot/SettingButton");
    ASSERT_TRUE(gear.ActiveSelf());
    scene.Shot("play_screen_buttons");
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    EXPECT_FALSE(gear.ActiveSelf());
    ASSERT_NO_FATAL_FAILURE(CloseWheel());
    EXPECT_TRUE(gear.ActiveSelf());
    EXPECT_EQ(scene.Events().Count(GameEvent::InterstitialRequest), 1);
}

}  // namespace
