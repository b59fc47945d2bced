// The balancing report: its numbers from hand-made runs, and the real command on three levels with
// two seeds, whose CSV must agree with autoplay runs of the same seeds.
#include "app/Balance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using App::LevelRecord;

// The coins are the balance after the level, not what the level paid; the report has to work out
// the difference itself.
LevelRecord Rec(int level, bool win, int percent, std::uint32_t coins, int drops = 200,
                double seconds = 12.0) {
    LevelRecord r;
    r.level = level;
    r.win = win;
    r.percent = percent;
    r.coins = coins;
    r.drops = drops;
    r.seconds = seconds;
    return r;
}

TEST(Balance, RowsCountRunsWinsMatchesAndTheCoinsEachLevelBrought) {
    std::map<int, std::vector<LevelRecord>> runs;
    // Seed 1 fails level 2 once (0%), then wins it; a claimed video doubles level 1's 90.
    runs[1] = {Rec(1, true, 90, 280, 240, 10.0), Rec(2, false, 0, 280, 180, 14.0),
               Rec(2, true, 80, 360, 220, 12.0)};
    // Seed 2 wins both, and spends 50 coins on an ingredient during level 2.
    runs[2] = {Rec(1, true, 70, 170, 260, 11.0), Rec(2, true, 100, 220, 200, 13.0)};
    // The 100 is the balance before level 1, needed because the first record has no earlier one to
    // subtract.
    const auto rows = App::Summarise(runs, 3, 100);
    ASSERT_EQ(rows.size(), 3u);

    EXPECT_EQ(rows[0].level, 1);
    EXPECT_EQ(rows[0].runs, 2);
    EXPECT_DOUBLE_EQ(rows[0].winRate, 1.0);
    EXPECT_DOUBLE_EQ(rows[0].matchMean, 80.0);
    // The deviations are +10 and -10, so the squares add up to 200; divided by 2 - 1 runs, the
    // root is 14.142.
    EXPECT_NEAR(rows[0].matchSpread, 14.142, 0.001);  // sample deviation of 90 and 70
    // Seed 1 went from 100 to 280 coins and seed 2 from 100 to 170.
    EXPECT_DOUBLE_EQ(rows[0].coinsEarned, (180.0 + 70.0) / 2);
    EXPECT_DOUBLE_EQ(rows[0].drops, 250.0);
    EXPECT_DOUBLE_EQ(rows[0].seconds, 10.5);

    // Counts attempts, not seeds: seed 1 played level 2 twice and seed 2 once.
    EXPECT_EQ(rows[1].runs, 3);
    EXPECT_EQ(rows[1].wins, 2);
    EXPECT_NEAR(rows[1].winRate, 2.0 / 3.0, 1e-12);
    // The failed attempt counts as a 0% match: (0 + 80 + 100) / 3.
    EXPECT_DOUBLE_EQ(rows[1].matchMean, 60.0);
    // Each balance is compared with the same seed's previous record: 280 - 280, 360 - 280 and 220
    // - 170. The 50 coins spent lower the last figure, so this is the net change.
    EXPECT_DOUBLE_EQ(rows[1].coinsEarned, (0.0 + 80.0 + 50.0) / 3);

    EXPECT_EQ(rows[2].runs, 0) << "a level no seed reached";
    EXPECT_EQ(App::ToCsv(rows).substr(0, App::ToCsv(rows).find('\n')),
              "level,runs,win_rate,match_mean,match_spread,coins_earned,drops,game_seconds");
    // A level without runs still gets its row, with zeros where a mean over no runs would divide
    // by zero.
    EXPECT_NE(App::ToCsv(rows).find("\n3,0,0.000,0.00,0.00,0.00,0.0,0.00\n"), std::string::npos);
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Blank lines are dropped so that the size is the number of records or rows. A file that
    // cannot be opened gives an empty list, which the callers' size checks catch.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(Balance, ThreeLevelsTwoSeedsAgreeWithTheAutoplayLinesOfTheSameSeeds) {
    TestSupport::TempDir out;
    const auto run =
        TestSupport::RunProgram({"balance", "--levels", "3", "--seeds", "2", "--out", out.Path()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("balance: 2/2 seeds done"), std::string::npos) << "progress on standard error";

    std::map<int, std::vector<LevelRecord>> runs;
    for (int seed : {1, 2}) {
        SCOPED_TRACE(seed);
        const auto reported = Lines(out.File("runs/seed-" + std::to_string(seed) + ".jsonl"));
        ASSERT_FALSE(reported.empty());
        // The same seed played by itself gives the same lines.
        TestSupport::TempDir data;
        // The number of reported lines is the number of levels to play, retries included: a seed
        // that failed once before winning level 3 has four lines.
        const auto own = TestSupport::RunProgram({"--headless", "--autoplay", std::to_string(reported.size()),
                                                  "--seed", std::to_string(seed), "--data-dir", data.Path()});
        ASSERT_EQ(own.code, 0) << own.err;
        EXPECT_EQ(own.OutLines(), reported);
        for (const auto& line : own.OutLines()) {
            LevelRecord r;
            ASSERT_TRUE(LevelRecord::FromJson(line, r));
            runs[seed].push_back(r);
        }
        // Each seed played until it had won level 3.
        EXPECT_EQ(runs[seed].back().level, 3);
        EXPECT_TRUE(runs[seed].back().win);
    }
    std::ifstream csv(out.File("balance.csv"));
    std::stringstream text;
    text << csv.rdbuf();
    // Summarising the separately played runs must give the written file character for character,
    // so this covers the command's own gathering of records as well as its sums. Here the balance
    // before level 1 is 0.
    EXPECT_EQ(text.str(), App::ToCsv(App::Summarise(runs, 3, 0)));
    const auto rows = Lines(out.File("balance.csv"));
    ASSERT_EQ(rows.size(), 4u) << "a header and one row per level";

    const auto chart = Engine::LoadPng(out.File("balance.png"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Width(), 1200);
    EXPECT_EQ(chart->Height(), 600);
}

}  // namespace
