// The balancing tool: its numbers from hand-made runs, the curve check on made-up rows, and the real
// program on three levels with two models and two seeds, whose CSV must agree with autoplay runs of
// the same seeds and models.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Report.h"
#include "Statistics.h"
#include "TargetCurve.h"
#include "data/UserData.h"
#include "platform/engine/Texture.h"
#include "support/BuildPaths.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using App::LevelRecord;

// coins is the running total after the play, not what the play earned; video is the part that came
// from a video. A lost play keeps its bar but has 0 percent. The fields computed from the level
// make the averages predictable: level 1 has a threshold of 0.7 and lasts 11 seconds.
LevelRecord Rec(int level, bool win, double bar, std::uint32_t coins, std::uint32_t video = 0) {
    LevelRecord r;
    r.level = level;
    r.win = win;
    r.bar = bar;
    r.percent = win ? static_cast<int>(bar) : 0;
    r.coins = coins;
    r.videoCoins = video;
    r.layers = level;
    r.threshold = 0.6 + 0.1 * level;
    r.drops = 200;
    r.seconds = 10.0 + level;
    return r;
}

TEST(Balance, RowsCountPlaysWinsMatchesAndTheCoinsOfPlayAndVideoApart) {
    std::map<int, std::vector<LevelRecord>> runs;
    // Seed 1 fails level 2 once at a bar of 55%, then wins it; a video doubles level 1's 90.
    runs[1] = {Rec(1, true, 90.4, 280, 90), Rec(2, false, 55.0, 280), Rec(2, true, 80.0, 360)};
    // Seed 2 wins both, and spends 50 coins on an ingredient during level 2.
    runs[2] = {Rec(1, true, 70.0, 170), Rec(2, true, 100.0, 220)};
    // The last two arguments are the number of levels to report and the coins a run starts with.
    // The start is needed for the first play's change: 280 - 100 = 180 for seed 1 and 170 - 100 =
    // 70 for seed 2.
    const auto rows = Balance::Summarise("careless", runs, 3, 100);
    // Level 3 gets a row although neither seed played it.
    ASSERT_EQ(rows.size(), 3u);

    EXPECT_EQ(rows[0].model, "careless");
    EXPECT_EQ(rows[0].level, 1);
    EXPECT_EQ(rows[0].runs, 2);
    EXPECT_DOUBLE_EQ(rows[0].winRate, 1.0);
    EXPECT_DOUBLE_EQ(rows[0].threshold, 0.7);
    EXPECT_DOUBLE_EQ(rows[0].layers, 1.0);
    // The mean of the bars, (90.4 + 70) / 2. The winning match below uses the whole percents 90
    // and 70 instead and so comes to 80.
    EXPECT_DOUBLE_EQ(rows[0].match.mean, 80.2);
    EXPECT_NEAR(rows[0].match.spread, 14.425, 0.001);  // sample deviation of 90.4 and 70
    EXPECT_DOUBLE_EQ(rows[0].winMatch.mean, 80.0);     // the complete window's whole percents
    EXPECT_DOUBLE_EQ(rows[0].coinsPlay, 80.0);
    // Seed 1 got 90 from the video and seed 2 nothing. The average runs over all plays of the
    // level, not just those with a video.
    EXPECT_DOUBLE_EQ(rows[0].coinsVideo, 45.0);
    EXPECT_DOUBLE_EQ(rows[0].coinsChange, (180.0 + 70.0) / 2);
    EXPECT_DOUBLE_EQ(rows[0].seconds, 11.0);

    // Level 2: the failed play counts in the match over all plays with the bar it showed.
    EXPECT_EQ(rows[1].runs, 3);
    EXPECT_EQ(rows[1].wins, 2);
    EXPECT_NEAR(rows[1].winRate, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(rows[1].match.mean, (55.0 + 80.0 + 100.0) / 3, 1e-9);
    EXPECT_DOUBLE_EQ(rows[1].winMatch.mean, 90.0);
    // Seed 2's play counts with its full 100 here although its total rose by only 50, because the
    // 50 spent lower the change and not the earnings. The lost play counts with 0 in both.
    EXPECT_NEAR(rows[1].coinsPlay, (0.0 + 80.0 + 100.0) / 3, 1e-9);
    EXPECT_NEAR(rows[1].coinsChange, (0.0 + 80.0 + 50.0) / 3, 1e-9);
    // The Wilson bounds for 2 wins in 3 plays; so few plays leave a very wide range.
    EXPECT_NEAR(rows[1].winInterval.low, 0.2077, 0.001);
    EXPECT_NEAR(rows[1].winInterval.high, 0.9385, 0.001);

    EXPECT_EQ(rows[2].runs, 0) << "a level no seed reached";
    const std::string csv = Balance::ToCsv(rows);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), Balance::CSV_HEADER);
    // Without plays the win rate is written as 0 and its interval as 0 to 1, meaning nothing is
    // known. The leading line break ties the match to the start of a row.
    EXPECT_NE(csv.find("\ncareless,3,0,0,0.000,0.000,1.000,"), std::string::npos) << csv;
}

struct WilsonCase {
    int wins, runs;
    double low, high;
};

TEST(Balance, WilsonIntervalsOfKnownShares) {
    // Reference values of the Wilson score interval at z = 1.96.
    for (const WilsonCase& c : {WilsonCase{0, 10, 0.0, 0.2775}, WilsonCase{5, 10, 0.2366, 0.7634},
                                WilsonCase{10, 10, 0.7225, 1.0}, WilsonCase{80, 100, 0.7112, 0.8666}}) {
        SCOPED_TRACE(std::to_string(c.wins) + "/" + std::to_string(c.runs));
        // With no wins the upper bound is z² / (n + z²), for 10 plays 3.8416 / 13.8416 = 0.2775,
        // so a level that was always lost is still not reported as certainly unwinnable.
        const auto i = Balance::Wilson(c.wins, c.runs);
        EXPECT_NEAR(i.low, c.low, 0.0005);
        EXPECT_NEAR(i.high, c.high, 0.0005);
    }
    // No plays must not divide by zero; the answer is the whole range.
    const auto none = Balance::Wilson(0, 0);
    EXPECT_EQ(none.low, 0.0);
    EXPECT_EQ(none.high, 1.0);
}

// Rows of one model with `wins` of `runs` on every level 1..levels, except where `rate` says.
std::vector<Balance::Row> Rows(const std::string& model, int levels, int runs,
                               const std::function<double(int)>& rate) {
    std::vector<Balance::Row> rows;
    for (int level = 1; level <= levels; ++level) {
        Balance::Row r;
        r.model = model;
        r.level = level;
        r.runs = runs;
        // Wins are whole numbers, so the asked rate is rounded: 0.57 of 40 plays is 22.8 and
        // becomes 23. The win rate is then taken from the wins, 0.575, so that it agrees with the
        // interval.
        r.wins = static_cast<int>(std::lround(rate(level) * runs));
        r.winRate = static_cast<double>(r.wins) / runs;
        r.winInterval = Balance::Wilson(r.wins, runs);
        rows.push_back(r);
    }
    return rows;
}

// The middle of the attentive band, the point furthest from both of its edges, so that rounding to
// whole wins is least likely to push a level out.
double OnTarget(int level) {
    const auto band = Balance::Curve::Attentive(level);
    return (band.low + band.high) / 2;
}

struct CurveCase {
    const char* name;
    std::function<double(int)> attentive, careless;
    const char* missed;  // the group that must miss, or "" when everything is met
};

class CurveCheck : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveCheck, PooledGroupsMeetOrMissTheTarget) {
    const auto& c = GetParam();
    // Both models get 60 levels of 40 plays, enough to fill the groups named in the cases below,
    // up to levels 20-60.
    const auto findings =
        Balance::Curve::Check({Rows("attentive", 60, 40, c.attentive), Rows("careless", 60, 40, c.careless)});
    // Without findings nothing could be missed, and the case that expects everything to be met
    // would pass without a check having run.
    ASSERT_FALSE(findings.empty());
    std::string missed;
    for (const auto& f : findings)
        if (!f.met) missed += f.what + "; ";
    // A case that must miss names one group; further groups may miss as well, since a bad curve
    // can touch more than one. The case without a name allows no miss.
    if (std::string(c.missed).empty())
        EXPECT_EQ(missed, "");
    else
        EXPECT_NE(missed.find(c.missed), std::string::npos) << missed;
}

// Apart from the first case, which meets the target, each curve goes wrong in one way. Where the
// careless player is meant to be right, it wins levels 1 to 3 and then stays 0.2 under the
// attentive one. The wall at level 30 wins 2 of 40 plays and must be reported by its own level,
// since a pooled group could average it away.
INSTANTIATE_TEST_SUITE_P(
    Balance, CurveCheck,
    ::testing::Values(
        CurveCase{"on_target", OnTarget, [](int l) { return l <= 3 ? 1.0 : OnTarget(l) - 0.2; }, ""},
        CurveCase{"everything_won", [](int) { return 1.0; }, [](int) { return 1.0; },
                  "attentive, levels 20-60 (not harder or after)"},
        CurveCase{"careless_as_good", OnTarget, OnTarget, "careless under attentive"},
        CurveCase{"no_harder_levels", [](int l) { return Balance::Curve::IsHarder(l) ? 0.8 : OnTarget(l); },
                  [](int l) { return l <= 3 ? 1.0 : OnTarget(l) - 0.2; }, "attentive, harder levels"},
        CurveCase{"tutorial_lost", [](int l) { return l == 2 ? 0.5 : OnTarget(l); },
                  [](int l) { return l <= 3 ? 1.0 : OnTarget(l) - 0.2; }, "attentive, tutorial levels 1-3"},
        CurveCase{"a_wall", [](int l) { return l == 30 ? 0.05 : OnTarget(l); },
                  [](int l) { return l <= 3 ? 1.0 : OnTarget(l) - 0.2; }, "level 30 above the floor"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened gives an empty list, which the callers' size checks then report.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Rebuilds the tool's CSV by a second route: every model and seed is played again by the game
// alone, the records are summarised here, and the text must match the tool's file character for
// character.
TEST(Balance, ThreeLevelsTwoModelsTwoSeedsAgreeWithTheAutoplayLinesOfTheSameRuns) {
    TestSupport::TempDir out;
    const auto run = TestSupport::RunProgramAt(
        BLENDORA_BALANCE_BINARY, {"--levels", "3", "--seeds", "2", "--players", "attentive,careless", "--out",
                                  out.Path(), "--game", BLENDORA_BINARY});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("balance: 4/4 runs done"), std::string::npos) << "progress on standard error";

    std::string expected = std::string(Balance::CSV_HEADER) + "\n";
    for (const std::string model : {"attentive", "careless"}) {
        // Started afresh for each model, because a summary covers one model and keeps its seeds
        // apart.
        std::map<int, std::vector<LevelRecord>> runs;
        for (int seed : {1, 2}) {
            SCOPED_TRACE(model + " seed " + std::to_string(seed));
            const auto reported =
                Lines(out.File("runs/" + model + "-seed-" + std::to_string(seed) + ".jsonl"));
            ASSERT_FALSE(reported.empty());
            // The same model and seed played by itself gives the same lines.
            TestSupport::TempDir data;
            // One line is one play, lost ones included, so the number of reported lines is the
            // number of plays to ask for. The empty data folder makes the run start from a fresh
            // state.
            const auto own = TestSupport::RunProgram(
                {"--headless", "--autoplay", std::to_string(reported.size()), "--seed", std::to_string(seed),
                 "--player", model, "--data-dir", data.Path()});
            ASSERT_EQ(own.code, 0) << own.err;
            EXPECT_EQ(own.OutLines(), reported);
            for (const auto& line : own.OutLines()) {
                LevelRecord r;
                ASSERT_TRUE(LevelRecord::FromJson(line, r));
                runs[seed].push_back(r);
            }
            // Each run played until it had won level 3.
            EXPECT_EQ(runs[seed].back().level, 3);
            EXPECT_TRUE(runs[seed].back().win);
        }
        // The starting coins come from a fresh save, as the first play's change is measured
        // against them.
        const std::string csv =
            Balance::ToCsv(Balance::Summarise(model, runs, 3, Data::UserData::CreateFresh().Coins));
        // ToCsv puts a header before each model's rows, while the file has just one, so the first
        // line is cut off here.
        expected += csv.substr(csv.find('\n') + 1);
    }
    std::ifstream csv(out.File("balance.csv"));
    std::stringstream text;
    text << csv.rdbuf();
    EXPECT_EQ(text.str(), expected);
    const auto rows = Lines(out.File("balance.csv"));
    ASSERT_EQ(rows.size(), 7u) << "a header and one row per level and model";
    // The header is spelled out because the comparison above uses CSV_HEADER on both sides and
    // would not notice a renamed column.
    EXPECT_EQ(rows[0],
              "model,level,runs,wins,win_rate,win_low,win_high,threshold,layers,match_mean,match_spread,"
              "win_match_mean,win_match_spread,coins_play,coins_video,coins_change,drops,game_seconds");
    // The pooled curve lines name the tutorial of each model.
    EXPECT_NE(run.err.find("curve: attentive, tutorial levels 1-3"), std::string::npos) << run.err;

    const auto chart = Engine::LoadPng(out.File("balance.png"));
    ASSERT_TRUE(chart) << "balance.png is not a PNG picture";
    EXPECT_EQ(chart->Width(), 1400);
    EXPECT_EQ(chart->Height(), 700);
}

TEST(Balance, TheGameForwardsBalanceToTheTool) {
    TestSupport::TempDir out;
    // The game is started with balance as its first argument and without --game. One level and one
    // model make a header and one row.
    const auto run = TestSupport::RunProgram(
        {"balance", "--levels", "1", "--seeds", "1", "--players", "exact", "--out", out.Path()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Lines(out.File("balance.csv")).size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(out.File("balance.png")));
}

}  // namespace
