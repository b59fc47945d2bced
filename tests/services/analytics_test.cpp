// Analytics, attribution and social lines that real levels leave in analytics.jsonl.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GlassPlayer.h"
#include "support/ResultWindowsFixture.h"

namespace {

using Data::GameEvent;

// Keeps the lines whose "sdk" field equals the given name, in file order, so a test can index them
// as a timeline. Each line is parsed on its own, and a malformed one throws and fails the test
// instead of being passed over. A file that cannot be opened gives an empty list, just like a file
// without matches.
std::vector<nlohmann::json> ReadLines(const std::string& file, const std::string& sdk) {
    std::ifstream in(file);
    std::vector<nlohmann::json> out;
    for (std::string l; std::getline(in, l);) {
        auto j = nlohmann::json::parse(l);
        if (j["sdk"] == sdk) out.push_back(std::move(j));
    }
    return out;
}

// Each helper reads the file again, so a list taken earlier does not grow. After more frames or
// events a test has to ask for a new one.
class AnalyticsLines : public TestSupport::GlassPlayer {
  protected:
    // The first level of the run over a fresh state (no reward claimed today), seed 11.
    AnalyticsLines() { setup = TestSupport::GameSetup().Seed(11).RewardClaimed(false).FirstLevel(true); }
    std::vector<nlohmann::json> Lines(const std::string& sdk) const {
        return ReadLines(play->data.File("analytics.jsonl"), sdk);
    }
    std::vector<nlohmann::json> Progression() const {
        std::vector<nlohmann::json> out;
        for (auto& l : Lines("analytics"))
            if (l["event"] == "progression") out.push_back(l);
        return out;
    }
    int Count(const std::string& sdk, const std::string& event) const {
        int n = 0;
        // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
        for (auto& l : Lines(sdk)) n += l["event"] == event;
        return n;
    }
};

TEST_F(AnalyticsLines, AWonLevelReportsStartAndCompleteWithItsOwnNumberAndScore) {
    // A fatal failure inside a helper only leaves the helper, so the wrapper is what stops the
    // test itself here.
    ASSERT_NO_FATAL_FAILURE(Start(3));
    ASSERT_NO_FATAL_FAILURE(PourGoal());
    ASSERT_TRUE(result->Win());
    const auto lines = Progression();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["status"], "start");
    EXPECT_EQ(lines[0]["progression"], "level3");
    EXPECT_EQ(lines[1]["status"], "complete");
    EXPECT_EQ(lines[1]["progression"], "level3") << "the completed level, not the next one";
    EXPECT_EQ(lines[1]["score"], result->Percent());
    // The saved level has already moved on to 4 when the lines are read, so a report that took its
    // number from there would have said level4.
    EXPECT_EQ(userData->Level, 4);

    // The next level's scene reports its own start.
    context->Dispatcher().Dispatch<GameEvent::NextLevel>();
    Frames(3);
    const auto after = Progression();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2]["status"], "start");
    EXPECT_EQ(after[2]["progression"], "level4");
}

TEST_F(AnalyticsLines, BuyingAnIngredientReportsOneCoinSink) {
    setup.saved = [](Data::UserData& u) { u.Coins = 500; };
    ASSERT_NO_FATAL_FAILURE(Start(7));
    // The balance is read after Start, so the check below depends only on what the purchase takes.
    const std::uint32_t before = userData->Coins;
    context->Dispatcher().Dispatch<GameEvent::IngredientClick>(
        Data::IngredientClick(Data::IngredientType::Peach, false));
    ASSERT_EQ(userData->Coins, before - 50) << "the peach costs 50";
    std::vector<nlohmann::json> sinks;
    for (auto& l : Lines("analytics"))
        if (l["event"] == "resource") sinks.push_back(l);
    ASSERT_EQ(sinks.size(), 1u);
    EXPECT_EQ(sinks[0]["flow"], "sink");
    EXPECT_EQ(sinks[0]["currency"], "Coins");
    // The amount is positive even though coins leave the player: the direction is carried by
    // "flow" alone.
    EXPECT_DOUBLE_EQ(sinks[0]["amount"].get<double>(), 50.0);
    EXPECT_EQ(sinks[0]["itemType"], "Peach");
    EXPECT_EQ(sinks[0]["itemId"], "level7");
}

TEST_F(AnalyticsLines, AttributionConnectsAtStartAndOnEveryReturnFromPause) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    Frames(2);
    EXPECT_EQ(Count("attribution", "connect"), 1);
    // One connect at the start plus one for each of two returns makes 3. If going into pause
    // connected as well, the count would be 5.
    for (int i = 0; i < 2; ++i) {
        game->Runtime().SetApplicationPaused(true);
        Frames(30);
        game->Runtime().SetApplicationPaused(false);
        Frames(2);
    }
    EXPECT_EQ(Count("attribution", "connect"), 3) << "going into pause connects nothing";
    // The raw text is searched, not parsed lines, so the check covers each SDK and each field at
    // once.
    std::ifstream in(play->data.File("analytics.jsonl"));
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("B7QK2M9XW4TZ8RN3HC6VJ1PD5LF0GYAE"), std::string::npos) << "the key is never written";
}

TEST_F(AnalyticsLines, TheSocialServiceStartsOnceAndEachSceneReportsActivation) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    Frames(2);
    EXPECT_EQ(Count("social", "init"), 1);
    EXPECT_EQ(Count("social", "activate"), 1);
    context->Dispatcher().Dispatch<GameEvent::NextLevel>();
    Frames(3);
    // The second scene leaves init at 1 while activate goes from 1 to 2, which separates what
    // happens once per run from what happens once per scene.
    EXPECT_EQ(Count("social", "init"), 1);
    EXPECT_EQ(Count("social", "activate"), 2);
}

}  // namespace

namespace {

// A lost level through the real result windows: the fail report comes when the complete window
// hands over to the fail window, and no complete is sent.
class LostLevel : public TestSupport::ResultWindowsFixture {};

TEST_F(LostLevel, ReportsFailAndNoComplete) {
    ASSERT_NO_FATAL_FAILURE(Start(3));
    PourWrong();
    ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
    std::vector<nlohmann::json> progression;
    for (auto& l : ReadLines(data.File("analytics.jsonl"), "analytics"))
        if (l["event"] == "progression") progression.push_back(l);
    // The size is asserted first because the indexing below would be out of bounds on a shorter
    // list.
    ASSERT_EQ(progression.size(), 2u);
    EXPECT_EQ(progression[0]["status"], "start");
    EXPECT_EQ(progression[1]["status"], "fail");
    EXPECT_EQ(progression[1]["progression"], "level3");
    // A lost level leaves the field out altogether, rather than sending a score of 0.
    EXPECT_FALSE(progression[1].contains("score"));
}

}  // namespace
