// A save that does not reach the disk is said once on screen, above the game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Game.h"
#include "app/SaveNotice.h"
#include "data/UserData.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/engine/Components.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Texture.h"
#include "platform/storage/PreferenceStore.h"
#include "support/BuildPaths.h"
#include "support/DiskFull.h"
#include "support/LogCapture.h"
#include "support/SeededOptions.h"
#include "support/TempDir.h"

namespace {

std::unique_ptr<App::Game> OpenGame(const std::string& dataDir) {
    App::GameOptions o;
    o.assetsDir = BLENDORA_TEST_ASSETS;
    o.dataDir = dataDir;
    std::string error;
    auto game = App::Game::Create(o, error);
    EXPECT_TRUE(game) << error;
    return game;
}

TEST(SaveNotice, AFailedSaveIsSaidOnceOnScreen) {
    TestSupport::TempDir data, out;
    TestSupport::LogCapture log;
    auto game = OpenGame(data.Path());
    ASSERT_TRUE(game);
    auto& rt = game->Runtime();
    {
        // The disk is full while the level starts: the daily reward's save fails.
        TestSupport::DiskFull full(0);
        ASSERT_TRUE(full.Ok());
        ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
        rt.Tick(1.0 / 60.0);
    }
    EXPECT_EQ(game->Prefs().LostSaves(), 1);
    auto* notice = rt.PersistentScene().Find("SaveNotice");
    ASSERT_NE(notice, nullptr);
    auto* panel = rt.PersistentScene().Find("SaveNotice/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->ActiveInHierarchy());
    auto* text = rt.PersistentScene().Find("SaveNotice/Panel/Message")->GetComponent<Engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Progress could not be saved");
    bool logged = false;
    for (const auto& e : log.errors) logged = logged || e.find("not saved") != std::string::npos;
    EXPECT_TRUE(logged) << "the log has it too";

    // A player sees it: the panel is drawn over the game below the level header.
    Engine::HeadlessBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Init(error)) << error;
    ASSERT_TRUE(backend.Screenshot(rt, out.File("notice.png")));
    const auto shot = Engine::LoadPng(out.File("notice.png"));
    ASSERT_TRUE(shot);
    const auto pixel = shot->Pixels()[static_cast<size_t>(shot->Height() - 1 - 290) * shot->Width() + 100];
    EXPECT_LT(pixel.r, 90) << "the dark notice panel";

    // Gone after a few seconds, and not shown again for a later failure in the same run.
    for (int i = 0; i < 60 * 7; ++i) rt.Tick(1.0 / 60.0);
    EXPECT_FALSE(panel->ActiveInHierarchy());
    game->Prefs().ReportLostSave();
    rt.Tick(1.0 / 60.0);
    EXPECT_FALSE(panel->ActiveInHierarchy());
}

TEST(SaveNotice, OnAFullDiskTheRunPlaysOnFromItsOwnProgressAndSavesItOnceThereIsRoom) {
    TestSupport::TempDir data;
    TestSupport::LogCapture log;
    const auto o = TestSupport::SeededOptions(data.Path(), 4);
    std::string error;
    auto game = App::Game::Create(o, error);
    ASSERT_TRUE(game) << error;
    ASSERT_TRUE(game->Open(App::Game::SPLASH_SCENE));
    auto& rt = game->Runtime();
    auto* panel = rt.PersistentScene().Find("SaveNotice/Panel");
    ASSERT_NE(panel, nullptr);
    std::vector<App::LevelRecord> records;
    App::AutoPlayer::Options options;
    options.levels = 6;
    App::AutoPlayer player(*game, options, [&](const App::LevelRecord& r) { records.push_back(r); });
    auto play = [&](size_t untilRecords) {
        for (int frames = 0; frames < 60 * 600 && records.size() < untilRecords && !player.Failed();
             ++frames) {
            player.BeforeFrame();
            rt.Tick(1.0 / 60.0);
        }
        ASSERT_FALSE(player.Failed()) << player.Failure();
        ASSERT_EQ(records.size(), untilRecords);
    };
    ASSERT_NO_FATAL_FAILURE(play(1));
    {
        // The disk fills up: every save of the next levels fails.
        TestSupport::DiskFull full(0);
        ASSERT_TRUE(full.Ok());
        bool noticeAllAlong = true;
        for (size_t level = 2; level <= 5; ++level) {
            ASSERT_NO_FATAL_FAILURE(play(level));
            noticeAllAlong = noticeAllAlong && panel->ActiveInHierarchy();
        }
        EXPECT_GT(game->Prefs().LostSaves(), 0);
        EXPECT_TRUE(noticeAllAlong) << "the notice stays while progress is not on disk";
    }
    // Levels went on from the run's own progress, not from the last stored save.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].level, records[i - 1].level + (records[i - 1].win ? 1 : 0))
            << "level line " << i;
    EXPECT_GT(records.back().level, records.front().level) << "the run replayed one level";

    // Room again: within a few seconds the kept progress reaches the disk and the notice goes.
    for (int i = 0; i < 60 * 3 && game->Prefs().HasUnsaved(); ++i) rt.Tick(1.0 / 60.0);
    EXPECT_FALSE(game->Prefs().HasUnsaved());
    for (int i = 0; i < 60 * 3; ++i) rt.Tick(1.0 / 60.0);
    EXPECT_FALSE(panel->ActiveInHierarchy());
    game.reset();
    auto store = Storage::PreferenceStore::Open(data.Path());
    ASSERT_TRUE(store);
    const auto saved = Data::UserData::Load(*store);
    EXPECT_GE(saved->Level, records.back().level) << "the progress made on the full disk was kept";
}

TEST(SaveNotice, StaysHiddenWhileSavesSucceed) {
    TestSupport::TempDir data;
    auto game = OpenGame(data.Path());
    ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
    for (int i = 0; i < 10; ++i) game->Runtime().Tick(1.0 / 60.0);
    EXPECT_EQ(game->Prefs().LostSaves(), 0);
    EXPECT_FALSE(game->Runtime().PersistentScene().Find("SaveNotice/Panel")->ActiveInHierarchy());
}

}  // namespace
