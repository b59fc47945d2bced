// The carousel in the real game scene, driven by pointer input: tap or swipe, hint placement
// across pages and tabs, buying a locked ingredient.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "meta/HudViews.h"
#include "selection/IngredientCarouselView.h"
#include "selection/TabsView.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;
using Data::IngredientType;
using DefaultNamespace::IngredientCarouselView;
using DefaultNamespace::IngredientItem;

// Nothing is opened in a SetUp: each test calls Open first with the level and coins it needs, and
// the other helpers rely on that call having succeeded.
struct Carousel : ::testing::Test {
    std::unique_ptr<TestSupport::GameFixture> g;
    // Not owned: it points into the scene held by `g` and is looked up again by each Open.
    IngredientCarouselView* carousel = nullptr;

    void Open(std::uint16_t level, std::uint32_t coins = 100) {
        // A second Open replaces the whole game, so item pointers taken from the earlier scene
        // must not be used afterwards.
        g = std::make_unique<TestSupport::GameFixture>();
        // The fixed seed keeps runs repeatable, and the saved data is filled in before the scene
        // opens.
        ASSERT_TRUE(g->Open(TestSupport::GameSetup().Seed(3).Saved([&](Data::UserData& u) {
            u.Level = level;
            u.Coins = coins;
        })));
        g->Begin();
        carousel = g->Find<IngredientCarouselView>();
        ASSERT_TRUE(carousel);
        // Drops what the opening itself sent, so the tests count only events they cause.
        g->Events().Clear();
    }
    IngredientItem* Item(IngredientType t) { return carousel->ItemOf(t); }
    // Finds the page by comparing pointers. The index starts at 0, so Peach, first on the second
    // page, gives 1; an item on no page gives -1.
    int PageOf(IngredientItem* item) {
        for (size_t p = 0; p < carousel->Pages().size(); ++p)
            for (auto* i : carousel->Pages()[p]->Ingredients())
                if (i == item) return static_cast<int>(p);
        return -1;
    }
    // Lime only supplies the height of the row, which is why the same value serves for swipes on
    // later pages.
    float RowY() { return Item(IngredientType::Lime)->Object().WorldPosition().y; }
    // A drag of 600 units to the left turns one page forward; the 8 units upwards imitate a finger
    // that is not quite level.
    void NextPage() { g->Swipe({900.f, RowY()}, {300.f, RowY() + 8.f}); }
    void Hint(IngredientType t, Data::TabType tab) {
        // Sends the hint event directly, so these tests depend neither on the hint button nor on
        // the number of hints saved.
        g->Dispatcher().Dispatch<GameEvent::ShowHint>(Data::HintConfig(t, tab));
    }
};

TEST_F(Carousel, ATapOnACellIsOneClickAndADragFromItIsNone) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    IngredientItem* apple = Item(IngredientType::Apple);
    ASSERT_TRUE(apple);
    g->Tap(apple->Object());
    ASSERT_EQ(g->Events().Count(GameEvent::IngredientClick), 1);
    const auto click = g->Events().Last<GameEvent::IngredientClick>();
    EXPECT_EQ(click.IngredientType(), IngredientType::Apple);
    EXPECT_TRUE(click.IsAvailable());

    // A drag that starts on the cell and turns the page is a swipe, whatever the release.
    const auto from = apple->Object().WorldPosition();
    g->Swipe(from, {from.x - 420.f, from.y + 10.f});
    EXPECT_EQ(g->Events().Count(GameEvent::IngredientClick), 1);
    EXPECT_EQ(carousel->CurrentPageIndex(), 1);

    // A short wobble below the swipe distance still counts as a tap.
    IngredientItem* peach = Item(IngredientType::Peach);
    // The swipe above left the second page open, so a press at Peach's position now lands on
    // Peach.
    ASSERT_EQ(PageOf(peach), 1);
    const auto p = peach->Object().WorldPosition();
    g->Swipe(p, {p.x + 25.f, p.y - 10.f}, 0.05);
    EXPECT_EQ(g->Events().Count(GameEvent::IngredientClick), 2);

    // A finger that slides up or down by a few millimetres on the cell still taps it.
    for (float dy : {42.f, -45.f, 60.f}) {
        SCOPED_TRACE(dy);
        // Clicks add up over the loop, so each pass compares with its own start: 2 to 3, 3 to 4, 4
        // to 5.
        const int before = g->Events().Count(GameEvent::IngredientClick);
        g->Swipe(p, {p.x + 6.f, p.y + dy}, 0.05);
        EXPECT_EQ(g->Events().Count(GameEvent::IngredientClick), before + 1);
        EXPECT_EQ(carousel->CurrentPageIndex(), 1);
    }
}

TEST_F(Carousel, HintsPointAtTheCellOrAtItsPage) {
    // `marker` is expected on the cell, `left` and `right` on the arrows. Orange is on page index
    // 2: from page 0 the right arrow shows, after two swipes neither does. Banana is on page 0, so
    // after one swipe the left arrow shows.
    struct Case {
        const char* name;
        std::uint16_t level;
        IngredientType hint;
        int swipes;  // pages turned before looking
        bool marker, left, right;
    };
    // Fruits: Lime Apple Banana Pear | Peach Kiwi Pineapple Pomegranate | Orange Papaya Petaya Mango.
    const std::vector<Case> cases = {
        {"on the current page", 2, IngredientType::Apple, 0, true, false, false},
        {"two pages to the right", 2, IngredientType::Orange, 0, true, false, true},
        {"on its page after swiping", 2, IngredientType::Orange, 2, true, false, false},
        {"behind the current page", 2, IngredientType::Banana, 1, true, true, false},
        {"no marker above the free-hint levels", 5, IngredientType::Orange, 0, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each row, so no marker, arrow or page carries over from the row before.
        ASSERT_NO_FATAL_FAILURE(Open(c.level));
        for (int i = 0; i < c.swipes; ++i) NextPage();
        ASSERT_EQ(carousel->CurrentPageIndex(), c.swipes);
        g->Events().Clear();
        Hint(c.hint, Data::TabType::Fruits);
        EXPECT_EQ(Item(c.hint)->IsHint(), c.marker);
        EXPECT_EQ(carousel->LeftHintShown(), c.left);
        EXPECT_EQ(carousel->RightHintShown(), c.right);
        ASSERT_EQ(g->Events().Count(GameEvent::IngredientHint), 1);
        // The event carries the cell itself, and it is sent even at level 5, where the cell gets
        // no marker.
        EXPECT_EQ(g->Events().Last<GameEvent::IngredientHint>(), Item(c.hint));
    }
}

TEST_F(Carousel, TheHintWalkStopsAtTheCurrentPagesCellAndGoesOnWithTheNextPage) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    Hint(IngredientType::Pear, Data::TabType::Fruits);
    // The walk goes through page 0 before it reaches Kiwi on page 1, and each cell passed on the
    // way loses its marker, Pear among them.
    Hint(IngredientType::Kiwi, Data::TabType::Fruits);
    EXPECT_FALSE(Item(IngredientType::Pear)->IsHint()) << "visited before the hinted cell's page";
    // Lime is the first cell of the current page, so the walk leaves that page at once but still
    // goes through page 1 and clears Kiwi.
    Hint(IngredientType::Lime, Data::TabType::Fruits);
    EXPECT_TRUE(Item(IngredientType::Lime)->IsHint());
    EXPECT_FALSE(Item(IngredientType::Kiwi)->IsHint()) << "the next page is still walked";
    // Cells after the hinted one on the current page are not visited: a marker there stays.
    Hint(IngredientType::Pear, Data::TabType::Fruits);
    // The page reads Lime, Apple, Banana, Pear: the walk stops at the second cell and never
    // reaches the fourth, so two cells are marked together.
    Hint(IngredientType::Apple, Data::TabType::Fruits);
    EXPECT_TRUE(Item(IngredientType::Apple)->IsHint());
    EXPECT_TRUE(Item(IngredientType::Pear)->IsHint());
    // The hinted ingredient on another tab leaves the arrows as they were.
    Hint(IngredientType::Orange, Data::TabType::Fruits);
    Hint(IngredientType::Beet, Data::TabType::Vegetables);
    EXPECT_TRUE(carousel->RightHintShown());
}

TEST_F(Carousel, ATappedCellLosesItsMarkerAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    Hint(IngredientType::Apple, Data::TabType::Fruits);
    ASSERT_TRUE(Item(IngredientType::Apple)->IsHint());
    g->Tap(Item(IngredientType::Apple)->Object());
    EXPECT_FALSE(Item(IngredientType::Apple)->IsHint());
    EXPECT_FALSE(Item(IngredientType::Apple)->TutorialShown());
}

TEST_F(Carousel, AnotherTabHidesTheArrowsAndGoesBackToPageOne) {
    ASSERT_NO_FATAL_FAILURE(Open(4));
    Hint(IngredientType::Mango, Data::TabType::Fruits);
    // Mango is on the third page, so after one swipe it is still to the right and the arrow stays
    // until the tab changes.
    NextPage();
    ASSERT_TRUE(carousel->RightHintShown());
    auto* tabs = g->Find<DefaultNamespace::TabsView>();
    g->Tap(tabs->Tabs()[1]->Object());  // Vegetables, open from level 4
    EXPECT_EQ(g->Events().Count(GameEvent::TabClick), 1);
    EXPECT_FALSE(carousel->LeftHintShown());
    EXPECT_FALSE(carousel->RightHintShown());
    EXPECT_EQ(carousel->CurrentPageIndex(), 0);
    EXPECT_EQ(carousel->Background()->color,
              g->Get<::VisualSettings>()->GetCarouselBackgroundSprite(Data::TabType::Vegetables));
}

TEST_F(Carousel, ALockedCellIsBoughtWithCoinsAndShowsItsIcon) {
    ASSERT_NO_FATAL_FAILURE(Open(1, 120));
    IngredientItem* peach = Item(IngredientType::Peach);  // 50 coins
    ASSERT_FALSE(peach->IsAvailable());
    ASSERT_TRUE(peach->Lock()->IsLocked());
    EXPECT_EQ(peach->Lock()->Price()->text, "50");
    EXPECT_FALSE(peach->Icon()->Object().ActiveSelf());
    // Taps go to the cell's position on screen, so Peach's page has to be open first.
    NextPage();
    g->Tap(peach->Object());
    ASSERT_EQ(g->Events().Count(GameEvent::IngredientBought), 1);
    // The buying tap is also a click, and it reports the cell as it was before the purchase.
    EXPECT_FALSE(g->Events().Last<GameEvent::IngredientClick>().IsAvailable());
    EXPECT_TRUE(peach->IsAvailable());
    EXPECT_FALSE(peach->Lock()->IsLocked());
    EXPECT_TRUE(peach->Icon()->Object().ActiveSelf());
    // 120 - 50 = 70, checked in the counter on screen and in the saved data below.
    EXPECT_EQ(g->Find<DefaultNamespace::Coins::CoinsView>()->Counter()->text, "70");
    EXPECT_EQ(Data::UserData::Load(g->game->Prefs())->Coins, 70u);
    // Now it is simply chosen.
    g->Tap(peach->Object());
    EXPECT_TRUE(g->Events().Last<GameEvent::IngredientClick>().IsAvailable());
    // One change over both taps: buying and choosing do not each send one.
    EXPECT_EQ(g->Events().Count(GameEvent::IngredientChange), 1);
}

}  // namespace

namespace {

TEST_F(Carousel, ALockedCellThePlayerCannotAffordShakesAtEveryTap) {
    // 20 coins against a price of 50, so the purchase must be refused.
    ASSERT_NO_FATAL_FAILURE(Open(1, 20));
    IngredientItem* peach = Item(IngredientType::Peach);  // 50 coins
    ASSERT_FALSE(peach->IsAvailable());
    auto* animator = peach->Object().GetComponent<Engine::Animator>();
    ASSERT_TRUE(animator);
    NextPage();
    g->Tap(peach->Object());
    EXPECT_EQ(g->Events().Count(GameEvent::IngredientBought), 0);
    EXPECT_EQ(g->Events().Count(GameEvent::WrongIngredientUpdate), 1);
    EXPECT_EQ(animator->CurrentState(), "Wrong") << "the cell shakes";
    g->Frames(30);
    g->Tap(peach->Object());
    // The second shake has a state name of its own, which lets the test tell it from the first
    // one.
    EXPECT_EQ(animator->CurrentState(), "WrongAgain") << "and shakes again at the next tap";
    EXPECT_FALSE(peach->IsAvailable());
    EXPECT_EQ(Data::UserData::Load(g->game->Prefs())->Coins, 20u);
}

TEST_F(Carousel, OnATutorialLevelThePointerShowsTheNextGoalIngredientAfterTheDelay) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    const auto goal = g->Get<DefaultNamespace::ISmoothieGoalController>()->GoalConfigs().front();
    IngredientItem* item = Item(goal.Ingredient()->IngredientType());
    ASSERT_TRUE(item->IsHint()) << "level 1 marks the hinted cell";
    // Stops 0.5 s short of the delay; the 0.6 s that follow end 0.1 s past it. The two checks thus
    // pin the pointer to a narrow span.
    g->Seconds(DefaultNamespace::IngredientCarouselMediator::DELAY_BEFORE_SHOW_TUTORIAL - 0.5);
    EXPECT_FALSE(item->TutorialShown());
    g->Seconds(0.6);
    EXPECT_TRUE(item->TutorialShown());
    // The tap takes away both the pointer and the marker, not just one of them.
    g->Tap(item->Object());
    EXPECT_FALSE(item->TutorialShown());
    EXPECT_FALSE(item->IsHint());
}

}  // namespace
