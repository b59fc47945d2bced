// The autoplay player: the real program played headless through its screens, its JSON lines
// checked against the saved state it leaves behind; what it reads off the screen; and a level it
// cannot finish, which ends the run with one line instead of a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Game.h"
#include "data/IngredientSettings.h"
#include "data/UserData.h"
#include "data/ViewExtensions.h"
#include "platform/engine/Assets.h"
#include "platform/storage/PreferenceStore.h"
#include "support/BuildPaths.h"
#include "support/ProgramRun.h"
#include "support/SeededOptions.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using App::LevelRecord;

std::vector<LevelRecord> Records(const TestSupport::ProgramRun& run) {
    std::vector<LevelRecord> records;
    for (const auto& line : run.OutLines()) {
        LevelRecord r;
        EXPECT_TRUE(LevelRecord::FromJson(line, r)) << "not a level line: " << line;
        // The line is exactly what the record writes back: the fields and their order.
        EXPECT_EQ(r.ToJson(), line);
        records.push_back(r);
    }
    return records;
}

// The asset folder with one file replaced.
class PatchedAssets {
  public:
    explicit PatchedAssets(const std::string& file,
                           const std::function<void(nlohmann::ordered_json&)>& edit) {
        fs::copy(BLENDORA_TEST_ASSETS, dir.Path() + "/assets", fs::copy_options::recursive);
        const std::string path = dir.Path() + "/assets/" + file;
        std::ifstream in(path);
        auto j = nlohmann::ordered_json::parse(in);
        edit(j);
        std::ofstream(path, std::ios::trunc) << j.dump(1);
    }
    std::string Path() const { return dir.Path() + "/assets"; }

  private:
    TestSupport::TempDir dir;
};

TEST(Autoplay, FiveLevelsHeadlessAgreeWithTheSavedState) {
    TestSupport::TempDir data;
    // The ad network without its pacing, so the next-level interstitials of a short run show.
    const PatchedAssets unpaced("settings/AdNetworkSettings.json", [](nlohmann::ordered_json& j) {
        for (const char* f : {"_interstitialPacingSeconds", "_interstitialAfterRewardedSeconds",
                              "_interstitialStartDelaySeconds", "_interstitialCapPerHour"})
            j[f] = 0;
    });
    const auto run = TestSupport::RunProgram({"--headless", "--autoplay", "5", "--seed", "1", "--data-dir",
                                              data.Path(), "--assets", unpaced.Path()});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto records = Records(run);
    ASSERT_EQ(records.size(), 5u) << run.out;
    // The next-level interstitials were shown and closed by their close control on the way.
    EXPECT_NE(run.err.find("Autoplay: closing an interstitial"), std::string::npos);

    // Levels follow the results: a win moves one level up, a fail plays the level again.
    EXPECT_EQ(records.front().level, 1);
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].level, records[i - 1].level + (records[i - 1].win ? 1 : 0)) << "line " << i;
    for (const auto& r : records) {
        EXPECT_GE(r.layers, 1);
        EXPECT_LE(r.layers, 5);
        EXPECT_GT(r.drops, 0);
        EXPECT_GT(r.frames, 0);
        EXPECT_NEAR(r.seconds, r.frames / 60.0, 2.0 / 60.0) << "the virtual clock runs at 60 frames a second";
        // A failed level arrives with a 0% match, and the window shows that.
        EXPECT_LE(r.percent, r.win ? 100 : 0);
    }
    // A won level pays at least its match (a claimed video pays it again).
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].win) {
            EXPECT_GE(records[i].coins, records[i - 1].coins + records[i].percent) << "line " << i;
        }
    }

    // What the last line says is what the saved state holds.
    auto store = Storage::PreferenceStore::Open(data.Path());
    ASSERT_TRUE(store);
    const auto saved = Data::UserData::Load(*store);
    const LevelRecord& last = records.back();
    EXPECT_EQ(saved->Level, last.level + (last.win ? 1 : 0));
    EXPECT_EQ(saved->Coins, last.coins);
    EXPECT_EQ(saved->Hints, last.hints);
}

TEST(Autoplay, TheSameSeedPlaysTheSameRun) {
    std::vector<std::string> outs;
    for (int i = 0; i < 2; ++i) {
        TestSupport::TempDir data;
        const auto run = TestSupport::RunProgram(
            {"--headless", "--autoplay", "3", "--seed", "42", "--data-dir", data.Path()});
        ASSERT_EQ(run.code, 0) << run.err;
        outs.push_back(run.out);
    }
    EXPECT_EQ(outs[0], outs[1]);
}

TEST(Autoplay, BadLevelCountsAreRefused) {
    TestSupport::TempDir data;
    for (const char* levels : {"0", "-2", "many"}) {
        const auto run =
            TestSupport::RunProgram({"--headless", "--autoplay", levels, "--data-dir", data.Path()});
        EXPECT_NE(run.code, 0) << levels;
        EXPECT_TRUE(run.out.empty()) << levels;
    }
}

TEST(Autoplay, AWindowThatNeverMovesOnEndsTheRunWithOneLine) {
    // The result windows' hide animation no longer reports its end, so no level ever moves on.
    PatchedAssets assets("animations/result_window.json",
                         [](nlohmann::ordered_json& j) { j["states"]["Hidden"]["clip"].erase("events"); });
    TestSupport::TempDir data;
    const auto run = TestSupport::RunProgram({"--headless", "--autoplay", "2", "--seed", "3", "--data-dir",
                                              data.Path(), "--assets", assets.Path()});
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.out.empty()) << "no level finished: " << run.out;
    int reasons = 0;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);)
        if (line.rfind("blendora: autoplay: ", 0) == 0) {
            ++reasons;
            EXPECT_EQ(line, "blendora: autoplay: level 1: neither the win nor the fail window appeared");
        }
    EXPECT_EQ(reasons, 1) << run.err;
}

TEST(Autoplay, AFailedLevelIsPlayedAgainAndReportedAsAFail) {
    // Only a perfect match wins from level 2 on: the player's lifts at the marks rarely make one.
    PatchedAssets assets("settings/MatchSettings.json", [](nlohmann::ordered_json& j) {
        j["_levelSettings"] = nlohmann::ordered_json::array(
            {{{"_level", 1}, {"_match", 0.6}}, {{"_level", 2}, {"_match", 1.0}}});
    });
    TestSupport::TempDir data;
    const auto run = TestSupport::RunProgram({"--headless", "--autoplay", "6", "--seed", "4", "--data-dir",
                                              data.Path(), "--assets", assets.Path()});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto records = Records(run);
    ASSERT_EQ(records.size(), 6u);
    int fails = 0;
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i].level, records[i - 1].level + (records[i - 1].win ? 1 : 0)) << "line " << i;
        if (!records[i].win) {
            ++fails;
            EXPECT_EQ(records[i].percent, 0);
            EXPECT_EQ(records[i].coins, records[i - 1].coins) << "a fail pays nothing";
        }
    }
    EXPECT_GE(fails, 3) << run.out;
    const auto saved = Data::UserData::Load(*Storage::PreferenceStore::Open(data.Path()));
    EXPECT_EQ(saved->Level, records.back().level + (records.back().win ? 1 : 0));
    EXPECT_EQ(saved->Coins, records.back().coins);
}

// In process: a level that runs past its frame budget is given up with what the player was doing.
TEST(Autoplay, ALevelPastItsFrameBudgetIsGivenUp) {
    TestSupport::TempDir data;
    const auto options = TestSupport::SeededOptions(data.Path(), 5);
    std::string error;
    auto game = App::Game::Create(options, error);
    ASSERT_TRUE(game) << error;
    ASSERT_TRUE(game->Open(App::Game::SPLASH_SCENE));
    App::AutoPlayer::Options o;
    o.levels = 1;
    o.frameBudget = 400;  // far less than a level takes
    App::AutoPlayer player(*game, o, {});
    int frames = 0;
    for (; frames < 5000 && !player.Failed(); ++frames) {
        player.BeforeFrame();
        game->Runtime().Tick(1.0 / 60.0);
    }
    ASSERT_TRUE(player.Failed());
    EXPECT_LT(frames, 1000) << "the splash and one level's budget";
    EXPECT_EQ(player.Failure().rfind("level 1: no end after 400 frames (", 0), 0u) << player.Failure();
    EXPECT_EQ(player.LevelsFinished(), 0);
}

// ---- What the player reads off the screen ----

struct PictureCase {
    const char* name;
    std::vector<float> tops;  // the goal layers' Persent, bottom first
};

class GoalPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(GoalPicture, StripesGiveTheLayersAndTheirMarks) {
    Engine::Assets assets(BLENDORA_TEST_ASSETS);
    const auto catalogue = Data::IngredientSettings::Load(assets);
    const auto& all = catalogue->AllIngredients();
    std::vector<Data::GoalConfig> goals;
    for (size_t i = 0; i < GetParam().tops.size(); ++i)
        goals.emplace_back(all[i * 3 % all.size()], GetParam().tops[i]);
    // The goal display's own picture size.
    const auto picture = Data::ViewExtensions::Generate(goals, 100, 300);
    const auto seen = App::ReadGoalPicture(*picture);
    ASSERT_EQ(seen.size(), goals.size());
    for (size_t i = 0; i < goals.size(); ++i) {
        SCOPED_TRACE(i);
        const auto juice = goals[i].Ingredient()->IngredientImage().JuiceColor().ToColor32();
        EXPECT_EQ(seen[i].color.r, juice.r);
        EXPECT_EQ(seen[i].color.g, juice.g);
        EXPECT_EQ(seen[i].color.b, juice.b);
        // A mark is read to within one row of the picture, never below the layer's top.
        EXPECT_GE(seen[i].top, goals[i].Persent() - 1e-6f);
        EXPECT_LE(seen[i].top, goals[i].Persent() + 1.f / 300.f + 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Autoplay, GoalPicture,
                         ::testing::Values(PictureCase{"one_layer", {0.82f}},
                                           PictureCase{"full_glass", {0.4f, 1.f}},
                                           PictureCase{"three", {0.21f, 0.5f, 0.77f}},
                                           PictureCase{"five_thin", {0.1f, 0.25f, 0.33f, 0.61f, 0.9f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Autoplay, JuiceLevelIsTheTopmostPaintedRow) {
    Engine::Texture juice(100, 100);
    for (auto& p : juice.Pixels()) p = Data::ViewExtensions::EMPTY_COLOR;
    EXPECT_EQ(App::ReadJuiceLevel(juice), 0.f);
    for (int y = 0; y < 37; ++y) juice.SetPixel32(50, y, Engine::Color32{200, 30, 40, 255});
    EXPECT_FLOAT_EQ(App::ReadJuiceLevel(juice), 0.37f);
    for (int y = 0; y < 100; ++y) juice.SetPixel32(50, y, Engine::Color32{200, 30, 40, 255});
    EXPECT_FLOAT_EQ(App::ReadJuiceLevel(juice), 1.f);
}

}  // namespace
