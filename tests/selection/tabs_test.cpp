// The tabs in the real game scene: locks, looks, clicks, the unlock celebration and the end of a
// level. Fruits open at level 1, Vegetables at 4, Berries at 8 (VisualSettings).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/PagedScrollView.h"
#include "selection/IngredientCarouselView.h"
#include "selection/TabsView.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;
using Data::TabType;

// Drives the tray's tabs in a full game scene and compares their looks, order, recorded events and
// saved unlocks. Open builds a new game at a given level, with a list of tabs already celebrated,
// and looks up the TabsView that the helpers index by TabType. Tests then tap, swipe or dispatch
// events and read the result from the tabs, the carousel or the saved state. Open must run before
// any helper, and it may run several times in one test.
struct Tabs : ::testing::Test {
    std::unique_ptr<TestSupport::GameFixture> g;
    DefaultNamespace::TabsView* tabs = nullptr;

    // Opens a level; `recorded` are the tabs the saved state has already celebrated.
    void Open(std::uint16_t level, std::vector<TabType> recorded = {TabType::Fruits}, bool begin = true) {
        // The new fixture is built before the old one is destroyed, so two exist for a moment.
        // After this, `tabs` from an earlier call is stale until it is looked up again below.
        g = std::make_unique<TestSupport::GameFixture>();
        ASSERT_TRUE(g->Open(TestSupport::GameSetup().Seed(3).Saved([&](Data::UserData& u) {
            u.Level = level;
            u.unlockedTabs = recorded;
        })));
        // Without Begin the scene is loaded but the bottom panel has not appeared, which lets a
        // test look at the moment before the celebration.
        if (begin) g->Begin();
        tabs = g->Find<DefaultNamespace::TabsView>();
        ASSERT_TRUE(tabs);
        ASSERT_EQ(tabs->Tabs().size(), 3u);
    }
    // Relies on the tabs being stored in the order of the TabType values; Open has checked that
    // there are three.
    DefaultNamespace::Tab::Tab& Tab(TabType t) { return *tabs->Tabs()[static_cast<size_t>(t)]; }
    const ::TabSettings& Settings(TabType t) { return g->Get<::VisualSettings>()->GetTabSettings(t); }
    bool Recorded(TabType t) { return Data::UserData::Load(g->game->Prefs())->IsTabUnlocked(t); }
};

TEST_F(Tabs, LockedTabsShowTheirLevelAndTheDisabledLook) {
    struct Case {
        std::uint16_t level;
        bool vegetablesLocked, berriesLocked;
    };
    // Levels 4 and 8 are exactly where Vegetables and Berries open, so a tab must be open on its
    // own level, not one later.
    for (const Case c : {Case{1, true, true}, Case{4, false, true}, Case{8, false, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // All tabs are recorded as celebrated, yet at level 1 two are still expected locked: the
        // lock follows the level, not the record.
        ASSERT_NO_FATAL_FAILURE(Open(c.level, {TabType::Fruits, TabType::Vegetables, TabType::Berries}));
        const bool locked[3] = {false, c.vegetablesLocked, c.berriesLocked};
        for (int i = 0; i < 3; ++i) {
            const auto type = static_cast<TabType>(i);
            auto& tab = Tab(type);
            EXPECT_EQ(tab.Locked(), locked[i]);
            EXPECT_EQ(tab.LockShown(), locked[i]);
            EXPECT_EQ(tab.Background()->sprite,
                      locked[i] ? Settings(type).Disabled() : Settings(type).Normal());
            if (locked[i]) {
                EXPECT_EQ(tab.LevelLabel()->text, std::to_string(Settings(type).Level()) + "\nLVL");
            }
            // The right shadow follows the next tab; the last tab always has the inactive one.
            const bool nextOpen = i < 2 && !locked[i + 1];
            // At level 4 Fruits gets the open-neighbour sprite because Vegetables is open, while
            // Vegetables gets the inactive one because Berries is locked.
            EXPECT_EQ(tab.RightShadow()->sprite, Settings(type).GetTabRightShadowSprite(nextOpen));
            EXPECT_EQ(tab.LeftShadow()->sprite, Settings(type).GetTabLeftShadowSprite(true));
        }
        EXPECT_EQ(Tab(TabType::Vegetables).NameLabel()->text, "VEGETABLES");
    }
}

TEST_F(Tabs, ALockedTabDoesNothingAndTheCurrentTabRefillsAgain) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    auto* carousel = tabs->Carousel();
    g->Events().Clear();
    g->Tap(Tab(TabType::Berries).Object());
    EXPECT_EQ(g->Events().Count(GameEvent::Click), 0);
    EXPECT_EQ(g->Events().Count(GameEvent::TabClick), 0);

    const float y = carousel->ItemOf(Data::IngredientType::Lime)->Object().WorldPosition().y;
    // Leaves the first page, so the tap on the tab that is already current has something to reset.
    g->Swipe({900.f, y}, {300.f, y});
    ASSERT_EQ(carousel->CurrentPageIndex(), 1);
    g->Tap(Tab(TabType::Fruits).Object());
    EXPECT_EQ(g->Events().Count(GameEvent::Click), 1);
    ASSERT_EQ(g->Events().Count(GameEvent::TabClick), 1);
    EXPECT_EQ(g->Events().Last<GameEvent::TabClick>(), TabType::Fruits);
    EXPECT_EQ(carousel->CurrentPageIndex(), 0);
    // The page index is right straight after the tap, but the scroll needs some frames to come to
    // rest at zero.
    g->Frames(30);
    EXPECT_EQ(carousel->ScrollView()->Offset(), 0.f);
}

TEST_F(Tabs, TheCurrentTabIsDrawnOverItsNeighbours) {
    ASSERT_NO_FATAL_FAILURE(Open(8));
    // Reads the sibling indices afresh on each call. The highest is drawn last, so 2 means on top;
    // after the Vegetables tap the order is 0, 2, 1.
    auto order = [&] {
        std::vector<int> index;
        for (int i = 0; i < 3; ++i) index.push_back(Tab(static_cast<TabType>(i)).Object().SiblingIndex());
        return index;
    };
    EXPECT_EQ(order()[0], 2) << "Fruits on top at the start";
    g->Tap(Tab(TabType::Vegetables).Object());
    EXPECT_EQ(order()[1], 2);
    EXPECT_EQ(order()[0], 0);
    g->Tap(Tab(TabType::Berries).Object());
    EXPECT_EQ(order()[2], 2);
    EXPECT_EQ(order()[0], 0);
}

TEST_F(Tabs, ANewlyOpenTabIsCelebratedOnceWhenTheBottomPanelHasAppeared) {
    ASSERT_NO_FATAL_FAILURE(Open(4, {TabType::Fruits}, false));
    EXPECT_EQ(g->Events().Count(GameEvent::TabUnlock), 0) << "waits for the bottom panel";
    g->Begin();
    EXPECT_EQ(g->Events().Count(GameEvent::TabUnlock), 1);
    EXPECT_EQ(g->Events().Count(GameEvent::InterstitialRequest), 1);
    EXPECT_TRUE(Recorded(TabType::Vegetables));

    // The next level over the same saved state does not celebrate it again.
    ASSERT_TRUE(g->Reopen());
    // Reopen does not refresh `tabs`, so from here the test reads just the events.
    g->Begin();
    EXPECT_EQ(g->Events().Count(GameEvent::TabUnlock), 0);
}

TEST_F(Tabs, TwoTabsOpeningTogetherAreCelebratedOnTwoLevels) {
    // Level 8 opens both Vegetables and Berries, and neither is recorded. One start celebrates one
    // tab and leaves the other for the next start.
    ASSERT_NO_FATAL_FAILURE(Open(8, {TabType::Fruits}));
    EXPECT_EQ(g->Events().Count(GameEvent::TabUnlock), 1);
    EXPECT_TRUE(Recorded(TabType::Berries)) << "the later tab in order goes first";
    EXPECT_FALSE(Recorded(TabType::Vegetables));
    ASSERT_TRUE(g->Reopen());
    g->Begin();
    EXPECT_EQ(g->Events().Count(GameEvent::TabUnlock), 1);
    EXPECT_TRUE(Recorded(TabType::Vegetables));
}

TEST_F(Tabs, AHintOnAnotherTabMarksItUntilThatTabIsChosen) {
    // With every tab recorded, no celebration and no interstitial request come between the test
    // and its taps.
    ASSERT_NO_FATAL_FAILURE(Open(8, {TabType::Fruits, TabType::Vegetables, TabType::Berries}));
    g->Dispatcher().Dispatch<GameEvent::ShowHint>(
        Data::HintConfig(Data::IngredientType::Blueberry, TabType::Berries));
    EXPECT_TRUE(Tab(TabType::Berries).HintShown());
    EXPECT_FALSE(Tab(TabType::Fruits).HintShown());
    g->Tap(Tab(TabType::Berries).Object());
    EXPECT_FALSE(Tab(TabType::Berries).HintShown());
    EXPECT_EQ(tabs->Carousel()->ItemOf(Data::IngredientType::Blueberry)->Object().Parent()->name, "Page1");
}

TEST_F(Tabs, AtTheLevelsEndTheCarouselTakesNoMoreTapsOrSwipes) {
    // No tab opens at level 2, so nothing is celebrated here either.
    ASSERT_NO_FATAL_FAILURE(Open(2));
    auto* carousel = tabs->Carousel();
    g->Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, 100));
    g->Events().Clear();
    auto* lime = carousel->ItemOf(Data::IngredientType::Lime);
    g->Tap(lime->Object());
    EXPECT_EQ(g->Events().Count(GameEvent::IngredientClick), 0);
    const float y = lime->Object().WorldPosition().y;
    // This swipe is 700 units long, more than the 600 that turned a page in the earlier test, so a
    // page that stays put is not due to a short swipe.
    g->Swipe({900.f, y}, {200.f, y});
    EXPECT_EQ(carousel->CurrentPageIndex(), 0);
    // A zero offset also rules out a partial drag that the page index would not show.
    EXPECT_EQ(carousel->ScrollView()->Offset(), 0.f);
}

}  // namespace
