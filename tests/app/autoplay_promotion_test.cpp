// Autoplay with a cross-promotion server: the video window that covers a level's end is closed
// like any other window, and the run goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AutoPlayer.h"
#include "app/Game.h"
#include "support/BuildPaths.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/PromoAssets.h"
#include "support/SeededOptions.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(AutoplayPromotion, TheVideoWindowIsClosedAndTheRunGoesOn) {
    TestSupport::HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    const std::string videos = std::string(BLENDORA_PROMO_DIR) + "/videos";
    server.ServeFolder("/videos/", videos);
    // The array is made explicitly, so "ads" is an array from the start and each push_back below
    // adds one object to it.
    nlohmann::json list = {{"ads", nlohmann::json::array()}};
    TestSupport::TempDir data;
    for (const char* id : {"berrypop", "fruitstack"}) {
        list["ads"].push_back({{"id", id},
                               {"name", std::string("App ") + id},
                               {"v", server.Url(std::string("/videos/") + id + ".mp4")},
                               {"s", std::string("https://play.example/") + id},
                               {"m", std::string("market://details?id=") + id}});
        // Cached already, so the first level's end shows one.
        fs::copy_file(videos + "/" + id + ".mp4", data.File(std::string(id) + ".mp4"));
    }
    server.ServeBody("/ads/ads.json", list.dump());
    TestSupport::TempDir assets;
    TestSupport::AssetsWithPromotionServer(assets.Path(), server.Host());

    // The capture starts before the game is created and is read after the loop, so it covers
    // start-up as well as play.
    TestSupport::LogCapture log;
    const auto options = TestSupport::SeededOptions(data.Path(), 7, assets.Path());
    std::string error;
    auto game = App::Game::Create(options, error);
    ASSERT_TRUE(game) << error;
    ASSERT_TRUE(game->Open(App::Game::SPLASH_SCENE));
    App::AutoPlayer::Options o;
    o.levels = 3;
    App::AutoPlayer player(*game, o, {});
    // At most 36,000 frames of a sixtieth of a second, which is ten minutes of game time. A run
    // stuck behind a window leaves the loop and then fails on the count of finished levels instead
    // of hanging the test.
    for (int frames = 0; frames < 60 * 600 && !player.Done() && !player.Failed(); ++frames) {
        // The player acts ahead of the tick, so what it does belongs to the step that follows.
        player.BeforeFrame();
        game->Runtime().Tick(1.0 / 60.0);
    }
    EXPECT_FALSE(player.Failed()) << player.Failure();
    EXPECT_EQ(player.LevelsFinished(), 3);
    int closed = 0;
    // Each comparison adds 0 or 1. The whole line must match, so a change to this log message has
    // to be made here too.
    for (const auto& line : log.infos) closed += line == "Autoplay: closing the video window";
    EXPECT_GE(closed, 1) << "a video window was shown and closed";
}

}  // namespace
