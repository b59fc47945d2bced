// The complete window on the real game scene: the fill pattern step by step, the fireworks, and
// the hand-over to the win or the fail window after Next, once per level however often it is tapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/LevelSettings.h"
#include "platform/engine/Components.h"
#include "support/ResultWindowsFixture.h"

namespace {

using Data::GameEvent;
using TestSupport::Complete::CompleteWindowMediator;

// Fixture for the tests below: it turns a fill that runs over many frames into a list of steps
// that a test can check one by one.
class CompleteWindow : public TestSupport::ResultWindowsFixture {
  protected:
    // Looked up again at each call and not kept, so a test that resets the game and starts it
    // again gets the mediator of the current view.
    CompleteWindowMediator& Mediator() {
        auto* m = dynamic_cast<CompleteWindowMediator*>(context->MediatorOfView(*complete));
        EXPECT_TRUE(m);
        return *m;
    }
    // What one frame of the fill showed. The counter text is copied, so later frames cannot change
    // a recorded step.
    struct Step {
        std::string counter;
        int fillGlass = 0;  // FillGlass events dispatched in this step's frame
        int rowsShown = 0;  // rows of the poured picture that are not empty
    };
    // Ticks until the fill has started and records one entry per frame while it runs.
    std::vector<Step> RecordFill(const std::function<void(int step)>& during = {}) {
        std::vector<Step> steps;
        EXPECT_TRUE(TickUntil([&] { return Mediator().Filling(); }, 120)) << "the fill never started";
        // Step 0 is the frame in which the fill was first seen running. It is charged with each
        // FillGlass already in the newest event list, so one fired too early shows up there.
        size_t seen = events.back().size();
        int fillBefore = 0;
        for (size_t i = 0; i < seen; ++i) fillBefore += events.back()[i] == GameEvent::FillGlass;
        steps.push_back({complete->Counter()->text, fillBefore, RowsShown()});
        // The cap of 40 ends the loop when a fill never stops; the caller's check for 21 steps
        // then fails.
        while (Mediator().Filling() && steps.size() < 40) {
            // The hook runs before the tick and gets the index of the step about to be recorded:
            // its first call gets 1, and a call with 7 comes after steps 0 to 6.
            if (during) during(static_cast<int>(steps.size()));
            // Read after the hook, so events the hook itself causes are not counted for this
            // frame.
            seen = events.back().size();
            Tick();
            int fired = 0;
            for (size_t i = seen; i < events.back().size(); ++i)
                fired += events.back()[i] == GameEvent::FillGlass;
            if (!Mediator().Filling()) {
                EXPECT_EQ(fired, 0) << "the frame that ends the routine draws nothing";
                break;
            }
            steps.push_back({complete->Counter()->text, fired, RowsShown()});
        }
        return steps;
    }
    // Counts rows by the alpha of their pixel in column 0, so one pixel stands for its whole row.
    // Without a texture the result is -1, which no expected count matches.
    int RowsShown() const {
        const auto& t = complete->ProgressGlass()->texture;
        if (!t) return -1;
        int rows = 0;
        for (int y = 0; y < t->Height(); ++y)
            if (t->GetPixel32(0, y).a > 0) ++rows;
        return rows;
    }
};

struct FillCase {
    const char* name;
    bool win;
    std::uint8_t percent;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillPattern : public CompleteWindow, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillPattern, TwentyOneStepsElevenFillGlassEventsAndTheCounterEndsOnThePercent) {
    const FillCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    // A failed level carries 0; the window counts up to the match the last drop reached.
    // (Half a percent more: 0.53f is just below 0.53, and the match's fraction is dropped.)
    Dispatcher().Dispatch<GameEvent::ProgressUpdate>((static_cast<float>(c.percent) + 0.5f) / 100.f);
    Finish(c.win, c.percent);
    EXPECT_TRUE(complete->Object().ActiveSelf()) << "LevelComplete shows the window";
    const auto needed = (*context->GetInjector().Get<Data::MatchSettings>())[1];
    ASSERT_TRUE(needed);
    const std::string fail = "% \u00B7 " + std::to_string(std::lround(*needed * 100.f)) + "% needed";
    // "MATCH 87%" on a win, "53% · 75% needed" on a fail.
    auto shownOf = [&](const std::string& counter) {
        if (c.win) return std::stoi(counter.substr(6));
        EXPECT_EQ(counter.substr(counter.find('%')), fail) << counter;
        return std::stoi(counter);
    };
    EXPECT_EQ(RowsShown(), 1) << "until it has arrived the poured picture keeps only its bottom row";

    const auto steps = RecordFill();
    ASSERT_EQ(steps.size(), 21u);
    const std::vector<int> fillSteps{2, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20};
    int total = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "step " << k);
        const bool fires =
            std::find(fillSteps.begin(), fillSteps.end(), static_cast<int>(k)) != fillSteps.end();
        EXPECT_EQ(steps[k].fillGlass, fires ? 1 : 0);
        total += steps[k].fillGlass;
        // i is k * 0.05 in single precision; i * percent truncated, never above the percent.
        const int percent = c.percent;
        const int shown = shownOf(steps[k].counter);
        EXPECT_LE(shown, percent);
        // 80 and 100 count in even steps of 4 and 5; any other percent rises without a jump back.
        if (percent == 80 || percent == 100 || percent == 0) {
            EXPECT_EQ(shown, static_cast<int>(k) * percent / 20);
        } else if (k > 0) {
            EXPECT_GE(shown, shownOf(steps[k - 1].counter));
        }
        // The rows i with i / 100 at most the fill fraction are shown.
        EXPECT_NEAR(steps[k].rowsShown, 1 + static_cast<int>(k) * 5, 1);
    }
    EXPECT_EQ(total, 11);
    EXPECT_EQ(steps.front().counter, c.win ? "MATCH 0%" : "0" + fail);
    EXPECT_EQ(steps.back().counter,
              c.win ? "MATCH " + std::to_string(c.percent) + "%" : std::to_string(c.percent) + fail);
    EXPECT_EQ(steps.back().rowsShown, 100) << "the poured picture ends full";
}

INSTANTIATE_TEST_SUITE_P(Results, FillPattern,
                         ::testing::Values(FillCase{"won_80", true, 80}, FillCase{"won_100", true, 100},
                                           FillCase{"won_87", true, 87}, FillCase{"failed_at_53", false, 53}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompleteWindow, ASecondArrivalDoesNotRestartTheFill) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Finish(true, 80);
    // The show animation reports its arrival again in the middle of the fill, and once more later.
    const auto steps = RecordFill([&](int step) {
        if (step == 7) complete->OnCentered();
    });
    // A restarted fill would keep running past step 20 and record more steps.
    EXPECT_EQ(steps.size(), 21u);
    complete->OnCentered();
    // Thirty more frames give a fill wrongly started by the late arrival time to show itself.
    Tick(30);
    EXPECT_FALSE(Mediator().Filling());
    EXPECT_EQ(CountThisLevel(GameEvent::FillGlass), 11);
    EXPECT_EQ(complete->Counter()->text, "MATCH 80%");
}

TEST_F(CompleteWindow, FireworksPlayOnlyForAWin) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "failed");
        // Drops the game of the previous pass, so the failed case does not see effects started by
        // the win.
        game.reset();
        ASSERT_NO_FATAL_FAILURE(Start());
        Finish(won, 90);
        ASSERT_TRUE(TickUntil([&] { return Mediator().Filling(); }, 120));
        const auto effects = complete->FireWorks()->GetComponentsInChildren<Engine::ParticleEffect>();
        // With an empty list the loop below would pass without checking anything.
        ASSERT_FALSE(effects.empty());
        for (const auto* e : effects) EXPECT_EQ(e->IsPlaying(), won);
    }
}

// ---- Next, tapped once or again while the window hides ----

struct NextCase {
    const char* name;
    bool win;
    int taps;
    int gapFrames;        // frames between the end of a tap and the next press
    double frameSeconds;  // the display's refresh
};
void PrintTo(const NextCase& c, std::ostream* os) {
    *os << c.name;
}

class NextTaps : public CompleteWindow, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextTaps, HandOverOnceAfterTheWindowHasHidden) {
    const NextCase& c = GetParam();
    // Set before Start, so the whole run uses the refresh rate of the case.
    frameSeconds = c.frameSeconds;
    ASSERT_NO_FATAL_FAILURE(Start());
    if (c.win)
        PourGoal();
    else
        PourWrong();
    ASSERT_TRUE(complete->Object().ActiveSelf());
    // Not filling is also true before the fill begins, so the count of eleven is needed to know
    // that it has ended. The limit of 600 frames is 10 seconds at 60 Hz and about 4 at 144 Hz.
    ASSERT_TRUE(
        TickUntil([&] { return !Mediator().Filling() && CountThisLevel(GameEvent::FillGlass) == 11; }, 600));

    const GameEvent handOver = c.win ? GameEvent::LevelWin : GameEvent::LevelFailed;
    for (int t = 0; t < c.taps; ++t) {
        Tap(complete->NextButton());
        EXPECT_EQ(CountThisLevel(handOver), 0) << "nothing is handed over before the window has hidden";
        Tick(c.gapFrames);
    }
    EXPECT_GE(CountThisLevel(GameEvent::Click), 1);
    ASSERT_TRUE(TickUntil([&] { return CountThisLevel(handOver) > 0; }, 240))
        << "the window never handed over";
    // A second hand-over caused by a repeated tap could come late, so the count is taken only
    // after 120 more frames.
    Tick(120);
    EXPECT_EQ(CountThisLevel(handOver), 1);
    EXPECT_EQ(CountThisLevel(c.win ? GameEvent::LevelFailed : GameEvent::LevelWin), 0);
    // The next window is up, drawn over the hidden complete window.
    const auto* next =
        c.win ? static_cast<const Engine::Component*>(win) : static_cast<const Engine::Component*>(fail);
    EXPECT_TRUE(next->Object().ActiveSelf());
    EXPECT_GT(next->Object().SiblingIndex(), complete->Object().SiblingIndex());
    EXPECT_EQ(levelsStarted, 1) << "the complete window does not end the level itself";
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Results, NextTaps,
                         ::testing::Values(NextCase{"won_once", true, 1, 0, 1.0 / 60},
                                           NextCase{"won_double_tap", true, 2, 2, 1.0 / 60},
                                           NextCase{"won_triple_tap_144hz", true, 3, 1, 1.0 / 144},
                                           NextCase{"failed_once_144hz", false, 1, 0, 1.0 / 144},
                                           NextCase{"failed_double_tap", false, 2, 0, 1.0 / 60},
                                           NextCase{"failed_triple_tap", false, 3, 3, 1.0 / 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompleteWindow, ATapBeforeTheFillHasEndedStillHandsOverOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    PourGoal();
    // Unlike NextTaps, this waits only for the fill to start, so the first tap begins while it is
    // running.
    ASSERT_TRUE(TickUntil([&] { return Mediator().Filling(); }, 120));
    Tap(complete->NextButton(), 2);
    Tap(complete->NextButton(), 2);
    ASSERT_TRUE(TickUntil([&] { return CountThisLevel(GameEvent::LevelWin) > 0; }, 240));
    Tick(60);
    EXPECT_EQ(CountThisLevel(GameEvent::LevelWin), 1);
    // Eleven is the count of an undisturbed fill: fewer would mean that hiding cut it short, more
    // that it ran again.
    EXPECT_EQ(CountThisLevel(GameEvent::FillGlass), 11) << "the fill runs to its end while the window hides";
}

}  // namespace
