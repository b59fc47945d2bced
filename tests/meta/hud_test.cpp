// The HUD panels in the real game scene: coins, the side panel, the bottom panel and the start
// screen, driven by pointer input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/StoreConfig.h"
#include "meta/HudViews.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;

TEST(Coins, ShowTheSavedBalanceInPlainDigitsAndOpenTheShop) {
    for (std::uint32_t coins : {0u, 7u, 4294967295u}) {
        TestSupport::GameFixture g;
        ASSERT_TRUE(
            g.Open(TestSupport::GameSetup().Seed(3).Saved([&](Data::UserData& u) { u.Coins = coins; })));
        auto* view = g.Find<DefaultNamespace::Coins::CoinsView>();
        EXPECT_EQ(view->Counter()->text, std::to_string(coins));
        g.Dispatcher().Dispatch<GameEvent::UpdateCoins>();  // no change: the same number again
        EXPECT_EQ(view->Counter()->text, std::to_string(coins));
    }
    TestSupport::GameFixture g;
    ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3)));
    g.Begin();
    g.Get<Data::UserData>()->AddCoins(25);
    g.Dispatcher().Dispatch<GameEvent::UpdateCoins>();
    auto* view = g.Find<DefaultNamespace::Coins::CoinsView>();
    EXPECT_EQ(view->Counter()->text, std::to_string(g.Get<Data::UserData>()->Coins));
    g.Events().Clear();
    g.Tap(*g.Scene().Find("GameRoot/Coins/Plus"));
    ASSERT_EQ(g.Events().records.size(), 2u);
    EXPECT_EQ(g.Events().records[0].type, GameEvent::Click);
    EXPECT_EQ(g.Events().records[1].type, GameEvent::ShopOpen);
}

struct SidePanel : ::testing::Test {
    TestSupport::GameFixture g;
    DefaultNamespace::SidePanel::SidePanelView* panel = nullptr;
    void SetUp() override {
        ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3)));
        g.Begin();
        panel = g.Find<DefaultNamespace::SidePanel::SidePanelView>();
        ASSERT_TRUE(panel);
        ASSERT_FALSE(panel->Expanded());
    }
    void TapSideTab() { g.Tap(*g.Scene().Find("GameRoot/SidePanel/SideTab")); }
};

TEST_F(SidePanel, ASecondTapReArmsTheDelayedCollapse) {
    const double delay = g.Get<::VisualSettings>()->SidePanelDelay();  // 3 s
    TapSideTab();
    EXPECT_TRUE(panel->Expanded());
    g.Seconds(1.0);
    TapSideTab();
    g.Seconds(delay - 0.5);  // 3.5 s after the first tap, 2.5 s after the second
    EXPECT_TRUE(panel->Expanded());
    g.Seconds(1.0);
    EXPECT_FALSE(panel->Expanded());
}

TEST_F(SidePanel, CollapsesOnRealTimeWhileTheGameIsPaused) {
    TapSideTab();
    g.Runtime().Time().SetTimeScale(0.f);
    g.Seconds(g.Get<::VisualSettings>()->SidePanelDelay() + 0.2);
    EXPECT_FALSE(panel->Expanded());
}

TEST_F(SidePanel, ShortcutsOpenTheStorePagesAndOnlyTheFirstGlassPressCollapses) {
    TapSideTab();
    g.Seconds(0.5);
    g.Events().Clear();
    g.Tap(*g.Scene().Find("GameRoot/SidePanel/Backgrounds"));
    // The store window opens over the panel; a tap on the backdrop above it closes it again.
    g.Tap({540.f, 1800.f});
    g.Seconds(0.4);
    g.Tap(*g.Scene().Find("GameRoot/SidePanel/Glasses"));
    const auto opens = g.Events().Of(GameEvent::StoreOpen);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(*opens[0].Payload<GameEvent::StoreOpen>(), Data::StoreType::Backgrounds);
    EXPECT_EQ(*opens[1].Payload<GameEvent::StoreOpen>(), Data::StoreType::Glasses);
    EXPECT_EQ(g.Events().Count(GameEvent::Click), 2);
    EXPECT_TRUE(panel->Expanded());
    g.Tap({540.f, 1800.f});
    g.Seconds(0.4);

    g.Dispatcher().Dispatch<GameEvent::SmoothieClick>();
    EXPECT_FALSE(panel->Expanded());
    g.Seconds(0.5);  // the panel slides back before the player reaches for it again
    TapSideTab();
    g.Dispatcher().Dispatch<GameEvent::SmoothieClick>();
    EXPECT_TRUE(panel->Expanded()) << "the second press on the glass leaves the panel alone";
}

TEST(StartScreen, WaitsForATapOnlyInTheFirstSceneOfTheRun) {
    TestSupport::GameFixture g;
    ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3).FirstLevel(true)));
    auto* start = g.Scene().Find("GameRoot/StartScreen");
    g.Frames(30);
    EXPECT_EQ(g.Events().Count(GameEvent::GameStart), 0) << "nothing starts before the tap";
    EXPECT_EQ(g.Events().Count(GameEvent::BottomPanelShown), 0);
    EXPECT_FALSE(g.Scene().Find("GameRoot/BottomPanel")->ActiveSelf());
    g.Tap({300.f, 1500.f});
    ASSERT_EQ(g.Events().Count(GameEvent::GameStart), 1);
    EXPECT_FALSE(g.Events().Last<GameEvent::GameStart>()) << "the entrances play";
    EXPECT_FALSE(start->ActiveSelf());
    g.Seconds(1.0);
    EXPECT_EQ(g.Events().Count(GameEvent::BottomPanelShown), 1);
    g.Tap({300.f, 1500.f});
    EXPECT_EQ(g.Events().Count(GameEvent::GameStart), 1) << "the screen cannot be tapped again";

    // Every later scene of the run skips it and shows the panel at once.
    ASSERT_TRUE(g.Reopen());
    EXPECT_EQ(g.Events().Count(GameEvent::GameStart), 0);
    g.Frames();
    ASSERT_EQ(g.Events().Count(GameEvent::GameStart), 1);
    EXPECT_TRUE(g.Events().Last<GameEvent::GameStart>());
    EXPECT_FALSE(g.Scene().Find("GameRoot/StartScreen")->ActiveSelf());
    EXPECT_EQ(g.Events().Count(GameEvent::BottomPanelShown), 1) << "the carousel and the tabs still hear it";
    EXPECT_EQ(g.Scene().Find("GameRoot/BottomPanel")->rect.anchoredPosition.y, 0.f)
        << "already in its shown place";
}

}  // namespace
