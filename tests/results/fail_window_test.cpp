// The fail window on the real game scene: Continue leads to one NextLevel, the same level number is
// played again with a freshly generated goal, and nothing is credited or saved on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "support/ResultWindowsFixture.h"

namespace {

using Data::GameEvent;

class FailWindow : public TestSupport::ResultWindowsFixture {
  protected:
    // Fails the level and taps through the complete window up to the fail window.
    void FailAndReachTheWindow() {
        PourWrong();
        ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
        ASSERT_EQ(CountThisLevel(GameEvent::LevelFailed), 1);
        ASSERT_TRUE(fail->Object().ActiveSelf());
    }
    std::string SavedText() { return game->Prefs().GetString(Data::UserData::DATA, ""); }
};

struct ContinueCase {
    const char* name;
    int taps;
    int gapFrames;
    double frameSeconds;
};
void PrintTo(const ContinueCase& c, std::ostream* os) {
    *os << c.name;
}

class FailContinue : public FailWindow, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(FailContinue, OneNextLevelAndTheSameLevelAgainWithANewGoal) {
    const ContinueCase& c = GetParam();
    frameSeconds = c.frameSeconds;
    ASSERT_NO_FATAL_FAILURE(Start(5, 120));
    ASSERT_NO_FATAL_FAILURE(FailAndReachTheWindow());
    const std::string saved = SavedText();
    const std::uint32_t coins = userData->Coins;
    const auto oldTracker = tracker;
    const auto clicksBefore = CountThisLevel(GameEvent::Click);
    const size_t shownAt = events.back().size();
    // What is saved at the moment the level ends.
    std::string savedAtNextLevel;
    Dispatcher().AddObserver([&](const Core::EventRecord& r) {
        if (r.type == GameEvent::NextLevel) savedAtNextLevel = SavedText();
    });

    for (int t = 0; t < c.taps && levelsStarted == 1; ++t) {
        Tap(fail->ContinueButton());
        if (levelsStarted == 1) {
            EXPECT_EQ(CountThisLevel(GameEvent::NextLevel), 0) << "the window moves on only once hidden";
        }
        Tick(c.gapFrames);
    }
    ASSERT_TRUE(TickUntil([&] { return levelsStarted == 2; }, 240)) << "the scene never reloaded";
    Tick(120);

    ASSERT_EQ(events.size(), 2u);
    auto countFailed = [&](GameEvent e) {
        return static_cast<int>(std::count(events[0].begin(), events[0].end(), e));
    };
    EXPECT_GT(countFailed(GameEvent::Click), clicksBefore);
    EXPECT_EQ(countFailed(GameEvent::NextLevel), 1);
    // From the fail window on, only the next-level command asks for an interstitial.
    EXPECT_EQ(std::count(events[0].begin() + static_cast<std::ptrdiff_t>(shownAt), events[0].end(),
                         GameEvent::InterstitialRequest),
              1);
    EXPECT_EQ(levelsStarted, 2) << "one reload";
    EXPECT_EQ(game->Runtime().SceneLoads(), 2);
    EXPECT_EQ(savedAtNextLevel, saved) << "nothing was saved between the fail window and the next level";
    EXPECT_EQ(userData->Level, 5) << "the failed level is played again";
    EXPECT_EQ(userData->Coins, coins);
    EXPECT_NE(tracker, oldTracker) << "a new level context";
    EXPECT_FALSE(tracker->GoalConfigs().empty()) << "its goal is generated anew";
    EXPECT_TRUE(tracker->ProgressConfigs().empty());
    EXPECT_FALSE(fail->Object().ActiveSelf()) << "a fresh scene, its windows hidden";
}

INSTANTIATE_TEST_SUITE_P(Results, FailContinue,
                         ::testing::Values(ContinueCase{"once", 1, 0, 1.0 / 60},
                                           ContinueCase{"double_tap", 2, 1, 1.0 / 60},
                                           ContinueCase{"triple_tap_144hz", 3, 2, 1.0 / 144},
                                           ContinueCase{"slow_second_tap", 2, 14, 1.0 / 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
