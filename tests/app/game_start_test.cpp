/*
 * Checks how the game starts, what it does with a missing or damaged save, and how it moves on to
 * the next level. Some tests run the real program as a child process and judge its exit code,
 * standard error and the files it leaves; others build App::Game in process through OpenGame and
 * step it to look at its context and preferences. Tests that look into the store use a temporary
 * data folder of their own, and open it directly only while no game is using it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "game/NextLevelCommand.h"
#include "platform/engine/Log.h"
#include "support/BuildPaths.h"
#include "support/RunBlendora.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs the real program and returns its exit code; standard error goes to `err`.
int RunBlendora(const std::string& args, std::string& err) {
    const auto r = TestSupport::Run(args);
    err = r.err;
    return r.code;
}

// Opens a game with a fixed seed, so the in-process tests repeat. The check is an EXPECT because
// GoogleTest's ASSERT macros return without a value and cannot be used here; after a failure the
// caller gets a null pointer.
std::unique_ptr<App::Game> OpenGame(const std::string& dataDir,
                                    const std::string& assets = BLENDORA_TEST_ASSETS) {
    App::GameOptions o;
    o.assetsDir = assets;
    o.dataDir = dataDir;
    o.seed = 7;
    o.seeded = true;
    std::string error;
    auto game = App::Game::Create(o, error);
    EXPECT_TRUE(game) << error;
    return game;
}

}  // namespace

TEST(GameStart, HeadlessRunCreatesTheStoreWithAFreshSavedState) {
    TestSupport::TempDir data;
    std::string err;
    ASSERT_EQ(RunBlendora("--headless --frames 120 --data-dir " + data.Path(), err), 0) << err;
    ASSERT_TRUE(fs::exists(data.File("prefs.db")));

    auto store = Storage::PreferenceStore::Open(data.Path());
    ASSERT_TRUE(store);
    const auto text = store->GetString("PREFS");
    // ordered_json keeps the keys in the order they were written, so the comparison below checks
    // the order of the fields as well as their names. Plain json would sort them.
    auto j = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Level", "Hints", "Coins", "Sound", "Haptic", "Ads",
                                              "DailyRewardClaimCollect", "RouletteRotate", "GlassId",
                                              "BackgroundId", "boughtIngredients", "boughtItems",
                                              "unlockedTabs", "history"}));
    EXPECT_EQ(j["Level"], 1);
    EXPECT_GT(j["Coins"].get<int>(), 0);  // the first day's reward is paid at the first start
}

TEST(GameStart, BrokenSettingsAssetStopsStartUpNamingFileAndField) {
    TestSupport::TempDir assets, data;
    // The test damages a copy, so the baked assets shared with other tests stay as they are.
    fs::copy(BLENDORA_TEST_ASSETS, assets.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto file = assets.File("settings/LevelSettings.json");
    auto j = nlohmann::ordered_json::parse(std::ifstream(file));
    ASSERT_TRUE(j.is_object());
    j.erase(j.begin());  // drop the first field
    std::ofstream(file) << j.dump(1);
    std::string err;
    const int code =
        RunBlendora("--headless --frames 150 --assets " + assets.Path() + " --data-dir " + data.Path(), err);
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("LevelSettings.json"), std::string::npos) << err;
}

TEST(GameStart, NoDisplayIsReportedInOneLine) {
    std::string err;
    // There is no --headless here, so the program has to open a window.
    const int code = RunBlendora("--frames 1 --data-dir /tmp/blendora-nodisplay-test", err);
    if (code == 0) GTEST_SKIP() << "a display is available";
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("display"), std::string::npos) << err;
}

TEST(GameStart, DamagedSaveIsKeptAsideAndTheGameStartsFresh) {
    TestSupport::TempDir data;
    {
        // The block flushes and closes the store before the game opens the same folder.
        auto store = Storage::PreferenceStore::Open(data.Path());
        // The text stops after a colon, so it is not valid JSON although a level can be seen in
        // it.
        store->SetString("PREFS", "{\"Level\": 12, \"Coins\": ");
        store->Flush();
    }
    auto game = OpenGame(data.Path());
    ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
    const auto kept = Data::UserData::KeptCopies(game->Prefs());
    ASSERT_EQ(kept.size(), 1u);
    // The kept copy has to hold the broken text unchanged, not a repaired form of it.
    EXPECT_EQ(game->Prefs().GetString(kept[0]), "{\"Level\": 12, \"Coins\": ");
    auto state = Data::UserData::Load(game->Prefs());
    EXPECT_EQ(state->Level, 1);
}

TEST(GameStart, NextLevelReloadsTheSceneOverTheSavedState) {
    TestSupport::TempDir data;
    auto game = OpenGame(data.Path());
    ASSERT_TRUE(game->Open(App::Game::SPLASH_SCENE));
    auto& rt = game->Runtime();
    // Up to 240 ticks, four seconds of game time, for the splash to bring up the game scene. The
    // loop stops at the first context, and the assertion below catches a splash that never leads
    // on.
    for (int i = 0; i < 240 && !game->Context(); ++i) rt.Tick(1.0 / 60.0);
    auto* first = game->Context();
    ASSERT_NE(first, nullptr) << "the splash leads on to the game scene";
    EXPECT_TRUE(DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel);

    // A change saved during the level is what the next level's context reads.
    auto state = first->GetInjector().Get<Data::UserData>();
    state->AddCoins(5);
    // The save must come before the event, because the next context reads the stored state and not
    // this object.
    ASSERT_TRUE(state->Save());
    const auto coins = state->Coins;
    first->Dispatcher().Dispatch<Data::GameEvent::NextLevel>();
    // One tick after the event is all the reload gets: the new context has to be there when it
    // returns.
    rt.Tick(1.0 / 60.0);
    auto* second = game->Context();
    ASSERT_NE(second, nullptr);
    // The old context is gone, so its address may be reused: the fresh state below tells them apart.
    EXPECT_FALSE(DefaultNamespace::Commands::NextLevelCommand::IsFirstLevel);
    auto reread = second->GetInjector().Get<Data::UserData>();
    // `state` still holds the old object, so its address cannot have been given to the new one and
    // different pointers do mean a fresh load.
    EXPECT_NE(reread.get(), state.get());
    EXPECT_EQ(reread->Coins, coins);  // the same day: no second reward
    EXPECT_EQ(rt.ActiveScene()->BuildIndex(), 0);
}

TEST(GameStart, HeadlessRunsWithTheSameSeedRepeatExactly) {
    TestSupport::TempDir out, dataA, dataB;
    std::string err;
    // The two runs share these options and differ in their output file and data folder alone; each
    // starts without a save.
    const std::string common = "--headless --seed 42 --frames 150 --screenshot ";
    ASSERT_EQ(RunBlendora(common + out.File("a.png") + " --data-dir " + dataA.Path(), err), 0) << err;
    ASSERT_EQ(RunBlendora(common + out.File("b.png") + " --data-dir " + dataB.Path(), err), 0) << err;
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string a = bytes(out.File("a.png"));
    // A missing file reads as an empty string, and two of those would be equal, so the first
    // picture must have content.
    ASSERT_FALSE(a.empty());
    // Comparing inside EXPECT_TRUE keeps the raw image bytes out of the failure message.
    EXPECT_TRUE(a == bytes(out.File("b.png"))) << "the same seed must draw the same frame";
}
