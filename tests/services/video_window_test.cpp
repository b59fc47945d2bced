// The cross-promotion window in the real game scene: the list and videos come from a server on
// loopback, the window plays the cached sample into its texture when a level ends, and a tap on
// the video opens the store link and reports the click.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Renderer.h"
#include "platform/sdk/System.h"
#include "services/VideoWindowView.h"
#include "support/BuildPaths.h"
#include "support/GlassPlayer.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/PromoAssets.h"
#include "support/Wait.h"

namespace {

namespace fs = std::filesystem;
using DefaultNamespace::Window::Video::VideoWindowView;
using TestSupport::HttpTestServer;

// Plays a level to its end and checks the promotion window that follows: which app it picks, what
// reaches the screen and what a tap sets off. The fixture first serves three videos and a list
// naming them, then prepares an assets folder that points at that server; a test starts the game
// on it, runs frames until the videos are on disk, and only then ends the level, because the
// window plays from the cached files. Two tests take away the decoder or the list and expect the
// window to stay hidden. The store link test needs no game.
class VideoWindow : public TestSupport::GlassPlayer {
  protected:
    // The first level of the run over a fresh state (no reward claimed today), seed 11.
    VideoWindow() { setup = TestSupport::GameSetup().Seed(11).RewardClaimed(false).FirstLevel(true); }
    void SetUp() override {
        ASSERT_TRUE(server.Listening());
        server.ServeFolder("/videos/", std::string(BLENDORA_PROMO_DIR) + "/videos");
        nlohmann::json list = {{"ads", nlohmann::json::array()}};
        // The ids are listed out of alphabetical order on purpose, so the pick expected later
        // shows that the window sorts by id and does not follow the list.
        for (const char* id : {"veggiedash", "berrypop", "fruitstack"})
            list["ads"].push_back({{"id", id},
                                   {"name", std::string("App ") + id},
                                   {"v", server.Url(std::string("/videos/") + id + ".mp4")},
                                   {"s", std::string("https://play.example/") + id},
                                   {"m", std::string("market://details?id=") + id}});
        server.ServeBody("/ads/ads.json", list.dump());
        // The build's assets, with the cross-promotion server pointed at the test's.
        TestSupport::AssetsWithPromotionServer(assets.Path(), server.Host(),
                                               {{"_maxVideoBytes", 4194304},
                                                {"_maxCacheBytes", 16777216},
                                                {"_listTimeoutSeconds", 10},
                                                {"_videoTimeoutSeconds", 10},
                                                {"_stallSeconds", 1}});
        // Has to be set before Start, which opens the game on this folder. The limits written
        // above leave room for every video: three at the full 4 MiB make 12 MiB, under the 16 MiB
        // cache limit.
        setup.assetsDir = assets.Path();
    }
    // A failed ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    void WaitForCachedVideos() {
        ASSERT_TRUE(TestSupport::RunFramesUntil(game->Runtime(), [&] {
            return fs::exists(play->data.File("veggiedash.mp4")) &&
                   fs::exists(play->data.File("berrypop.mp4")) &&
                   fs::exists(play->data.File("fruitstack.mp4"));
        })) << "the videos are cached in the data folder";
    }
    // Looks in the active scene on each call and gives null when the scene has no such window. It
    // finds the window while hidden too, as tests ask for it before the level ends.
    VideoWindowView* Window() {
        return game->Runtime().ActiveScene()->Root().GetComponentInChildren<VideoWindowView>();
    }
    void Tap(const std::string& path) {
        Engine::GameObject* o = game->Runtime().ActiveScene()->Find(path);
        ASSERT_TRUE(o) << path;
        // Down and up are queued a frame apart, so the game handles the press before the release.
        game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, o->WorldPosition());
        Frames(1);
        game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, o->WorldPosition());
        Frames(1);
    }
    // Holds only while the runtime's opener is the recording one; with another type the cast gives
    // null and must not be dereferenced.
    const Sdk::RecordingUrlOpener& Opener() {
        return *dynamic_cast<Sdk::RecordingUrlOpener*>(game->Runtime().GetService<Sdk::UrlOpener>());
    }

    HttpTestServer server;
    TestSupport::TempDir assets;
};

TEST_F(VideoWindow, AWonLevelPlaysTheNextAppsCachedVideoAndATapOpensItsStorePage) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    ASSERT_NO_FATAL_FAILURE(WaitForCachedVideos());
    VideoWindowView* window = Window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->Visible());

    ASSERT_NO_FATAL_FAILURE(PourGoal());
    Frames(1);
    ASSERT_TRUE(window->Visible());
    // Ids in order: berrypop, fruitstack, veggiedash; the first pick on a device is the second.
    EXPECT_EQ(window->Id(), "fruitstack");
    auto* name =
        game->Runtime().ActiveScene()->Find("GameRoot/VideoWindow/Body/Name")->GetComponent<Engine::Text>();
    EXPECT_EQ(name->text, "App fruitstack");
    const auto& texture = window->VideoTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(game->Runtime()
                  .ActiveScene()
                  ->Find("GameRoot/VideoWindow/Body/Video")
                  ->GetComponent<Engine::Image>()
                  ->texture,
              texture);
    const long drawn = window->Player()->FramesDrawn();
    Frames(30);
    EXPECT_GT(window->Player()->FramesDrawn(), drawn) << "the video plays";
    // Row 0 is the bottom of the texture, so Height() - 4 lies near the top edge.
    const Engine::Color32 top = texture->GetPixel32(4, texture->Height() - 4);
    // 0xFD is 253, so red may go down to 229; the margin allows for lossy video compression.
    EXPECT_NEAR(top.r, 0xFD, 24) << "the sample's pale backdrop";

    // On screen: the video's picture where the window's video image is.
    Engine::HeadlessBackend backend(1.0 / 60.0, 540, 960);
    std::string error;
    ASSERT_TRUE(backend.Init(error)) << error;
    const fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
    fs::create_directories(folder);
    const std::string shot = (folder / "video_window.png").string();
    ASSERT_TRUE(backend.Screenshot(game->Runtime(), shot));
    const auto picture = Engine::LoadPng(shot);
    ASSERT_TRUE(picture);
    const auto viewport = Engine::CanvasViewport::Fit(picture->Width(), picture->Height());
    const Engine::GameObject* video = game->Runtime().ActiveScene()->Find("GameRoot/VideoWindow/Body/Video");
    // World y grows upward, so this offset goes left and up from the middle of the image.
    const Engine::Vec2 corner = video->WorldPosition() + Engine::Vec2{-340.f, 340.f};  // near its top left
    // Output y grows downward, so the row is flipped when read: in a picture 960 rows high, an
    // out.y of 100 reads row 859.
    const Engine::Vec2 out = viewport.ToOutput(corner);
    // PNG rows are stored top first in the file and bottom first in memory.
    const Engine::Color32 seen =
        picture->GetPixel32(static_cast<int>(out.x), picture->Height() - 1 - static_cast<int>(out.y));
    // The screenshot is compared with the texture's current frame rather than a fixed colour, and
    // no frames are run in between. The two points are close but not the same pixel, hence the
    // wider margin of 40.
    const Engine::Color32 frame = texture->GetPixel32(8, texture->Height() - 8);
    EXPECT_NEAR(seen.r, frame.r, 40) << shot;
    EXPECT_NEAR(seen.g, frame.g, 40) << shot;
    EXPECT_NEAR(seen.b, frame.b, 40) << shot;

    ASSERT_NO_FATAL_FAILURE(Tap("GameRoot/VideoWindow/Body/Video"));
    ASSERT_EQ(Opener().Opened().size(), 1u);
    EXPECT_EQ(Opener().Opened()[0], "https://play.example/fruitstack");
    std::ifstream in(play->data.File("analytics.jsonl"));
    int crossClicks = 0;
    for (std::string l; std::getline(in, l);) {
        const auto j = nlohmann::json::parse(l);
        // The order of the checks matters: j is const, and reading a missing key from a const
        // nlohmann object is undefined, so "name" is read only for custom attribution events.
        crossClicks += j["sdk"] == "attribution" && j["event"] == "custom" && j["name"] == "cross_fruitstack";
    }
    EXPECT_EQ(crossClicks, 1);

    ASSERT_NO_FATAL_FAILURE(Tap("GameRoot/VideoWindow/Body/Close"));
    EXPECT_FALSE(window->Visible());
}

TEST_F(VideoWindow, WithoutTheDecoderModuleTheLevelEndsAsWithoutAVideo) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    ASSERT_NO_FATAL_FAILURE(WaitForCachedVideos());
    TestSupport::TempDir empty;
    // Changed only after the videos are cached and before the level ends, so the decoder is the
    // one thing lacking when the window would play.
    Window()->Player()->UseDecoderFolder(empty.Path());
    TestSupport::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(PourGoal());
    Frames(90);
    EXPECT_FALSE(Window()->Visible());
    EXPECT_FALSE(Window()->Player()->IsPrepared());
    // One error over 90 frames shows that the failed load is not tried and logged again on each
    // frame.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(empty.File(Media::VideoPlayer::DECODER_MODULE)), std::string::npos)
        << log.errors[0];
    EXPECT_TRUE(game->Runtime().ActiveScene()->Find("GameRoot/CompleteWindow")->ActiveInHierarchy())
        << "the level's end goes on";
}

TEST_F(VideoWindow, ALevelThatEndsBeforeTheListArrivesShowsNothing) {
    HttpTestServer::Route stall;
    stall.kind = HttpTestServer::Kind::Stall;
    // Replaces the list route from SetUp, and must do so before Start, since the game asks for the
    // list once it runs.
    server.Serve("/ads/ads.json", stall);
    ASSERT_NO_FATAL_FAILURE(Start(1));
    Frames(2);
    // Dispatched directly instead of pouring, which would take many frames; here the level ends
    // while the list is still awaited.
    context->Dispatcher().Dispatch<Data::GameEvent::LevelComplete>(Data::LevelComplete(true, 97));
    Frames(5);
    EXPECT_FALSE(Window()->Visible());
    EXPECT_TRUE(Opener().Opened().empty());
}

TEST(StoreLinks, OnlyHttpsAndMarketLinksOpen) {
    for (const char* ok :
         {"https://play.google.com/store/apps/details?id=x", "market://details?id=x", "HTTPS://x"})
        EXPECT_TRUE(Sdk::IsStoreLink(ok)) << ok;
    for (const char* bad : {"http://x", "javascript:alert(1)", "file:///etc/passwd", "intent://x",
                            "https:", "", "market", "https://x\n", "sms:123"})
        EXPECT_FALSE(Sdk::IsStoreLink(bad)) << bad;
}

}  // namespace
