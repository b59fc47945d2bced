// The coin shop, opened by the plus button of the coins counter; its videos come from the local
// ad network in the persistent scene.
#include <gtest/gtest.h>

#include <string>

#include "data/FileTime.h"
#include "data/ShopSettings.h"
#include "data/VisualSettings.h"
#include "meta/HudViews.h"
#include "meta/RouletteViews.h"
#include "meta/ShopViews.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;
using DefaultNamespace::Window::Shop::RVShopItem;
using DefaultNamespace::Window::Shop::ShopWindowView;

// Plays the coin shop from the plus button to the payout, with rewarded videos supplied by the
// local ad network, and checks the saved coins, the recorded events, the window and its dim layer.
// A test first opens the scene and sets the window pointer, usually through Open, and only then
// may call OpenShop or Lot. The ad settings passed in decide how the video behaves, such as
// failing to show or loading late. Payout checks start from a known balance of 40 coins, so a
// wrong or extra payment shows up as a different total.
class ShopTest : public ::testing::Test {
  protected:
    void Open(Sdk::LocalAdNetworkSettings ads = TestSupport::QuickAds()) {
        // A later level of the run, seed 7, ads bought off (no interstitial covers the window), no daily
        // coins today.
        ASSERT_TRUE(scene.Open(TestSupport::GameSetup().Seed(7).Ads(ads).Saved([](Data::UserData& u) {
            u.Ads = false;
            u.Coins = 40;
        })));
        scene.Seconds(1.5);  // the level starts by itself and the panels come up
        window = scene.Find<ShopWindowView>();
    }
    // Does not check that the window came up, so a test that depends on it has to assert IsVisible
    // itself.
    void OpenShop() {
        scene.Tap("GameRoot/Coins/Plus");
        scene.Seconds(0.4);
    }
    // Dereferences without a check, so it needs an opened scene and a video lot in the window.
    RVShopItem& Lot() { return *window->LastRVShopItem(); }
    bool BackdropOn() { return scene.Object("GameRoot/Backdrop").ActiveSelf(); }

    TestSupport::GameFixture scene;
    ShopWindowView* window = nullptr;
};

TEST_F(ShopTest, ListsOnlyTheLotsOfTheRunningPlatform) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto settings = scene.Get<Data::ShopSettings>();
    const auto platform = Data::PlatformExtension::GetRuntimeOrEditorPlatform();
    // The full list must be longer than the platform's own, or the test could not show that
    // foreign lots are left out.
    ASSERT_GT(settings->AllShopLots().size(), settings->ShopLots().size());
    ASSERT_EQ(window->Slots().size(), settings->ShopLotsFor(platform).size());
    // An empty list would let the loop below pass without checking a single slot.
    ASSERT_FALSE(window->Slots().empty());
    for (auto* slot : window->Slots()) EXPECT_EQ(slot->Lot().RuntimePlatform(), platform);
    EXPECT_EQ(Lot().RewardText()->text, "+ " + std::to_string(Lot().Lot().Count()));
}

TEST_F(ShopTest, AnEarnedVideoClosesTheShopAndPaysTheLot) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    ASSERT_TRUE(window->IsVisible());
    EXPECT_TRUE(BackdropOn());
    ASSERT_TRUE(Lot().ClaimButton()->interactable);
    scene.Shot("shop_open");
    // Read before the tap, so the expected total does not depend on the lot once the shop has
    // closed. A count of 50, for example, would have to leave 40 + 50 = 90 coins saved.
    const std::uint16_t count = Lot().Lot().Count();

    scene.Tap(Lot().ClaimButton()->Object());
    EXPECT_EQ(scene.Events().Count(GameEvent::RVRequest), 1);
    EXPECT_TRUE(scene.network->RewardedShowing());
    ASSERT_TRUE(scene.Until([&] { return scene.Events().Count(GameEvent::RVShown) == 1; }, 5.0));
    scene.Seconds(0.3);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(scene.Events().Count(GameEvent::ShopClosed), 1);
    EXPECT_EQ(scene.Saved()->Coins, 40u + count);
    EXPECT_EQ(scene.Find<DefaultNamespace::Coins::CoinsView>()->Counter()->text, std::to_string(40u + count));
}

TEST_F(ShopTest, AFailedVideoPaysNothingAndLeavesTheShopOpen) {
    auto ads = TestSupport::QuickAds();
    // A rate of 1.0 makes the show fail every time, so the result does not hang on a random draw.
    ads.rewardedShowFailRate = 1.0;
    ASSERT_NO_FATAL_FAILURE(Open(ads));
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    scene.Tap(Lot().ClaimButton()->Object());
    // RVShown also arrives for a video that failed, so it marks the end of the request and not a
    // reward.
    ASSERT_TRUE(scene.Until([&] { return scene.Events().Count(GameEvent::RVShown) == 1; }, 5.0));
    scene.Seconds(0.3);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(BackdropOn()) << "the shop still open keeps its dim layer";
    EXPECT_EQ(scene.Saved()->Coins, 40u);
    EXPECT_EQ(scene.Events().Count(GameEvent::ShopClosed), 0);
    // The failed request must not leave the shop stuck: a tap on the dim layer still closes it and
    // removes the layer.
    scene.Tap(Engine::Vec2{540.f, 140.f});
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(BackdropOn());
}

TEST_F(ShopTest, ASkippedVideoEndsItsWaitAndAVideoWatchedElsewherePaysOnlyThere) {
    // Opened by hand because the saved data also needs a spin time, which Open does not set; the
    // wait and the window lookup from Open are therefore repeated below.
    ASSERT_TRUE(
        scene.Open(TestSupport::GameSetup().Seed(7).Ads(TestSupport::QuickAds()).Saved([](Data::UserData& u) {
            u.Ads = false;
            u.Coins = 40;
            u.SetRouletteRotateDateTime(
                Data::UtcNow());  // today's free spin is used: the wheel offers a video
        })));
    scene.Seconds(1.5);
    window = scene.Find<ShopWindowView>();
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    scene.Tap(Lot().ClaimButton()->Object());
    ASSERT_TRUE(scene.network->RewardedShowing());
    scene.Seconds(1.0);
    scene.Tap(scene.network->RewardedSkipObject());
    scene.Seconds(0.5);
    ASSERT_TRUE(window->IsVisible());
    EXPECT_TRUE(BackdropOn()) << "the open shop keeps its dim layer after the skipped video";
    scene.Tap(window->CloseButton()->Object());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(BackdropOn());

    // A video watched for the wheel unlocks the wheel and pays nothing in the closed shop.
    auto* wheel = scene.Find<DefaultNamespace::RouletteWindowView>();
    ASSERT_TRUE(wheel);
    scene.Tap("GameRoot/RouletteButton");
    scene.Seconds(0.5);
    ASSERT_TRUE(wheel->IsVisible());
    ASSERT_TRUE(scene.Until([&] { return wheel->Roulette().RvButton()->ActiveSelf(); }, 6.0));
    scene.Seconds(2.5);  // the next video loads
    scene.Tap(*wheel->Roulette().RvButton());
    ASSERT_TRUE(scene.network->RewardedShowing());
    // This video runs to its end without a skip, so it counts as watched and earns the wheel its
    // spin.
    ASSERT_TRUE(scene.Until([&] { return !scene.network->RewardedShowing(); }, 5.0));
    scene.Seconds(0.5);
    EXPECT_TRUE(wheel->Roulette().SpinButton()->ActiveSelf()) << "the wheel's own video unlocked a spin";
    // If the shop were still waiting after its skipped video, this later one would pay the lot and
    // lift the balance above 40.
    EXPECT_EQ(scene.Saved()->Coins, 40u) << "the closed shop paid for the wheel's video";
    EXPECT_EQ(scene.Events().Count(GameEvent::UpdateCoins), 0);
}

TEST_F(ShopTest, TheWatchButtonWakesUpWhenAVideoBecomesReady) {
    auto ads = TestSupport::QuickAds();
    // Long enough that the shop, opened about 1.9 s into the scene (1.5 + 0.4), comes up before a
    // video is ready.
    ads.rewardedLoadSeconds = 5.0;
    ASSERT_NO_FATAL_FAILURE(Open(ads));
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    auto visual = scene.Get<::VisualSettings>();
    const auto& look = visual->ShopWindowRvAvailableSetting();
    EXPECT_FALSE(Lot().ClaimButton()->interactable);
    EXPECT_FALSE(Lot().ButtonAnimator()->Enabled());
    EXPECT_EQ(Lot().Currency()->sprite, look.GetCurrency(false));
    // Held as a copy, so it keeps the waiting size for the comparison after the icon has grown.
    const Engine::Vec2 small = Lot().Currency()->Object().rect.sizeDelta;
    scene.Shot("shop_waiting");
    // A tap on the greyed button asks for nothing.
    scene.Tap(Lot().ClaimButton()->Object());
    EXPECT_EQ(scene.Events().Count(GameEvent::RVRequest), 0);

    // The 6 s limit covers the whole 5 s load, however much of it has already passed.
    ASSERT_TRUE(scene.Until([&] { return Lot().ClaimButton()->interactable; }, 6.0));
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(Lot().ButtonAnimator()->Enabled());
    EXPECT_GT(Lot().Currency()->Object().rect.sizeDelta.x, small.x);
}

TEST_F(ShopTest, ClosesOnTheBackdropAndOnItsCloseButton) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const char* way : {"backdrop", "close button"}) {
        SCOPED_TRACE(way);
        scene.Events().Clear();
        ASSERT_NO_FATAL_FAILURE(OpenShop());
        ASSERT_TRUE(window->IsVisible());
        if (std::string(way) == "backdrop")
            scene.Tap({540.f, 140.f});
        else
            scene.Tap(window->CloseButton()->Object());
        EXPECT_FALSE(window->IsVisible());
        EXPECT_EQ(scene.Events().Count(GameEvent::ShopClosed), 1);
        EXPECT_FALSE(BackdropOn());
    }
}

TEST_F(ShopTest, NoLongerOpensOnceTheLevelHasEnded) {
    ASSERT_NO_FATAL_FAILURE(Open());
    scene.Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(false, 40));
    // Calls the button's handler directly, so the test does not depend on whether the plus button
    // can still be tapped after the level's end.
    scene.Find<DefaultNamespace::Coins::CoinsView>()->OnPlusClick();
    scene.Seconds(0.4);
    // The request is still sent once, so it is the window that has to ignore it after the level's
    // end.
    EXPECT_EQ(scene.Events().Count(GameEvent::ShopOpen), 1);
    EXPECT_FALSE(window->IsVisible());
}

}  // namespace
