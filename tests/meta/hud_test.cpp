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
    // A timer left over from the first tap would have fired at 3 s, so being expanded here shows
    // that the second tap restarted the wait.
    g.Seconds(delay - 0.5);  // 3.5 s after the first tap, 2.5 s after the second
    EXPECT_TRUE(panel->Expanded());
    g.Seconds(1.0);
    EXPECT_FALSE(panel->Expanded());
}

TEST_F(SidePanel, CollapsesOnRealTimeWhileTheGameIsPaused) {
    TapSideTab();
    // A time scale of zero stops scaled time, so a collapse counted in game time would never come.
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

// A player who reads the open panel for most of its delay and then taps a shortcut gets the store:
// the finger on the button holds the panel open until it lifts, whether the tap is quick or slow and
// however close to the end of the delay it lands. (The panel used to slide away under a slow tap:
// the release missed the button and only the collapse was seen.)
TEST_F(SidePanel, AShortcutTappedAsTheDelayRunsOutStillOpensItsStore) {
    const double delay = g.Get<::VisualSettings>()->SidePanelDelay();
    Engine::GameObject& tab = *g.Scene().Find("GameRoot/SidePanel/SideTab");
    Engine::GameObject& shortcut = *g.Scene().Find("GameRoot/SidePanel/Backgrounds");
    struct Case {
        double before;  // seconds before the delay runs out that the finger lands
        double hold;    // seconds the finger stays down
    };
    for (const Case c :
         {Case{0.4, 0.1}, Case{0.1, 0.15}, Case{0.05, 0.3}, Case{0.02, 0.12}, Case{0.03, 0.5}}) {
        SCOPED_TRACE("down " + std::to_string(c.before) + " s before the collapse, held " +
                     std::to_string(c.hold) + " s");
        // Open the panel; the tab's release arms the delay.
        g.Down(TestSupport::GameFixture::Center(tab));
        g.Seconds(0.08);
        g.Up(TestSupport::GameFixture::Center(tab));
        g.Frames(1);
        ASSERT_TRUE(panel->Expanded());
        g.Seconds(0.5);
        // Where the player sees the shortcut while the panel is open.
        const Engine::Vec2 seen = TestSupport::GameFixture::Center(shortcut);
        g.Seconds(delay - 0.5 - c.before);
        g.Events().Clear();
        g.Down({seen.x + 2.f, seen.y - 1.f});
        g.Seconds(c.hold);
        g.Up({seen.x - 1.f, seen.y + 2.f});
        g.Frames(1);
        const auto opens = g.Events().Of(GameEvent::StoreOpen);
        ASSERT_EQ(opens.size(), 1u) << "the tap on the shortcut did nothing";
        EXPECT_EQ(*opens[0].Payload<GameEvent::StoreOpen>(), Data::StoreType::Backgrounds);
        EXPECT_TRUE(panel->Expanded()) << "the panel stays while the store opens";
        // Close the store on its dim layer and let the panel collapse before the next try.
        g.Seconds(0.5);
        g.Tap({540.f, 1800.f});
        g.Seconds(delay + 0.5);
        ASSERT_FALSE(panel->Expanded());
        ASSERT_EQ(g.Events().Count(GameEvent::StoreClosed), 1);
    }
    // A finger that rests on the panel without tapping anything holds it too, and the delay counts
    // again from its release.
    TapSideTab();
    g.Down(TestSupport::GameFixture::Center(tab));
    g.Seconds(delay + 1.0);
    EXPECT_TRUE(panel->Expanded());
    g.Up({TestSupport::GameFixture::Center(tab).x, 100.f});  // slid off the tab: no tap
    g.Seconds(delay - 0.3);
    EXPECT_TRUE(panel->Expanded());
    g.Seconds(0.6);
    EXPECT_FALSE(panel->Expanded());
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
    // Where the entrance leaves the panel, above the banner's strip.
    const float shownY = g.Scene().Find("GameRoot/BottomPanel")->rect.anchoredPosition.y;
    EXPECT_EQ(shownY, 150.f);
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
    EXPECT_EQ(g.Scene().Find("GameRoot/BottomPanel")->rect.anchoredPosition.y, shownY)
        << "already in its shown place";
}

}  // namespace
