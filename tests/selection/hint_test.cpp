// Spending hints with the hint button, tapped in the real game scene. Levels up to 3 are
// free-hint levels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/interfaces/ISmoothieGoalController.h"
#include "selection/HintView.h"
#include "selection/HintWindowView.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;

TEST(HintButton, SpendsOneHintPerLevelOrOffersAVideo) {
    // `clicks` and the fields after it are expected results. With 3 hints and 3 taps only the
    // first tap counts: one click, one set of marks, one interstitial, 2 hints left. With no hints
    // the button stays live, so 2 taps give 2 clicks and 2 offers.
    struct Case {
        const char* name;
        std::uint16_t level, hints;
        int taps;
        bool afterLevelComplete;
        int clicks, marks, outOfHints, interstitials;
        std::uint16_t hintsAfter;
    };
    const std::vector<Case> cases = {
        {"free-hint level only clicks", 2, 5, 1, false, 1, 0, 0, 0, 5},
        {"one hint: spent once, then the button is done", 4, 1, 2, false, 1, 1, 0, 1, 0},
        {"several hints: still one per level", 4, 3, 3, false, 1, 1, 0, 1, 2},
        {"no hints: every tap offers the video", 4, 0, 2, false, 2, 0, 2, 0, 0},
        {"no hints after the level ended", 4, 0, 1, true, 1, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop, so the limit of one hint per level starts afresh in each row.
        TestSupport::GameFixture g;
        ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3).Saved([&](Data::UserData& u) {
            u.Level = c.level;
            u.Hints = c.hints;
        })));
        g.Begin();
        auto* hint = g.Find<DefaultNamespace::HintView>();
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->Count()->text, std::to_string(c.hints));
        if (c.afterLevelComplete)
            g.Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, 100));
        // Comes after LevelComplete, so only events caused by the taps are counted.
        g.Events().Clear();
        auto* backdrop = g.Scene().Find("GameRoot/Backdrop");
        auto* offer = g.Find<DefaultNamespace::Window::Hint::HintWindowView>();
        for (int i = 0; i < c.taps; ++i) {
            // Once the level is over the backdrop covers the screen for good: the button is then
            // reached by its own handler, as a tap on it would.
            if (backdrop->ActiveSelf())
                hint->Click();
            else
                g.Tap(hint->Object());
            // Gives the offer time to open before its visibility is read.
            g.Seconds(0.5);
            // An offer left open would cover the button and keep the next tap from reaching it.
            if (offer->IsVisible()) g.Tap({540.f, 300.f});  // close the offer on the backdrop
        }
        EXPECT_EQ(g.Events().Count(GameEvent::Click), c.clicks);
        EXPECT_EQ(g.Events().Count(GameEvent::ShowGlassMarks), c.marks);
        EXPECT_EQ(g.Events().Count(GameEvent::ShowOutOfHints), c.outOfHints);
        EXPECT_EQ(g.Events().Count(GameEvent::InterstitialRequest), c.interstitials);
        EXPECT_EQ(hint->Count()->text, std::to_string(c.hintsAfter));
        // The saved number must agree with the label, so a spent hint is not given back by a
        // restart.
        EXPECT_EQ(Data::UserData::Load(g.game->Prefs())->Hints, c.hintsAfter);
    }
}

TEST(HintButton, ASpentHintPutsTheGoalMarksOnTheGlass) {
    TestSupport::GameFixture g;
    ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3).Saved([](Data::UserData& u) {
        u.Level = 5;
        u.Hints = 1;
    })));
    g.Begin();
    // Counts afresh at each call, so the same lambda serves before and after the tap.
    auto marks = [&] {
        int shown = 0;
        for (const auto& m : g.Scene().Find("GameRoot/Glass/Marks")->Children())
            shown += m->ActiveSelf() ? 1 : 0;  // the template itself is inactive
        return shown;
    };
    EXPECT_EQ(marks(), 0) << "no free marks above the free-hint levels";
    g.Tap(g.Find<DefaultNamespace::HintView>()->Object());
    // One mark for each entry of the goal, whatever number the seed gives.
    EXPECT_EQ(marks(),
              static_cast<int>(g.Get<DefaultNamespace::ISmoothieGoalController>()->GoalConfigs().size()));
}

TEST(HintButton, ShowsTheCountAgainOnHintUpdate) {
    TestSupport::GameFixture g;
    ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3).Saved([](Data::UserData& u) {
        u.Level = 5;
        u.Hints = 0;
    })));
    auto* hint = g.Find<DefaultNamespace::HintView>();
    g.Get<Data::UserData>()->AddHints(2);
    // The test sends the event itself after changing the data; the label must then read the new
    // total, 0 + 2 = 2.
    g.Dispatcher().Dispatch<GameEvent::HintUpdate>();
    EXPECT_EQ(hint->Count()->text, "2");
}

}  // namespace
