// The video player decoding the build's sample video into a texture through the decoder module,
// refusing what it cannot or must not open, and mapping the module (and FFmpeg) only while a video
// is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/VideoPlayer.h"
#include "support/BuildPaths.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = std::string(BLENDORA_PROMO_DIR) + "/videos/fruitstack.mp4";

class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(SAMPLE)) << "the build makes the sample videos";
        fx.UseScenes({"s"}, [this](Engine::Scene& scene) {
            player = &scene.Root().CreateChild("Player").AddComponent<Media::VideoPlayer>();
            other = &scene.Root().CreateChild("Other").AddComponent<Media::VideoPlayer>();
        });
        ASSERT_TRUE(fx.runtime->LoadSceneNow("s"));
        Listen();
    }
    void Listen() { player->prepareCompleted.Connect(this, &VideoPlayerTest::OnPrepared); }
    void OnPrepared(Media::VideoPlayer*) { ++prepared; }

    TestSupport::EngineFixture fx;
    Media::VideoPlayer* player = nullptr;
    Media::VideoPlayer* other = nullptr;
    int prepared = 0;
};

// Whether a file whose path contains `name` is mapped into this process.
bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos) return true;
    return false;
}

TEST_F(VideoPlayerTest, PreparesTheSampleIntoATextureAndPlaysIt) {
    auto texture = std::make_shared<Engine::Texture>(160, 160);
    player->targetTexture = texture;
    player->url = SAMPLE;
    const auto version = texture->Version();
    player->Prepare();
    EXPECT_EQ(prepared, 0) << "the prepared notification comes with a later update";
    EXPECT_GT(texture->Version(), version) << "the first frame is drawn at once";
    fx.Frames(1);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player->Width(), 320);
    EXPECT_EQ(player->Height(), 320);
    // The backdrop runs from pale pink at the top to red at the bottom (texture row 0 is the bottom).
    const Engine::Color32 top = texture->GetPixel32(5, 154), bottom = texture->GetPixel32(5, 5);
    EXPECT_NEAR(top.r, 0xFD, 24);
    EXPECT_NEAR(top.g, 0xE2, 24);
    EXPECT_NEAR(bottom.r, 0xE6, 24);
    EXPECT_NEAR(bottom.g, 0x39, 30);
    EXPECT_LT(bottom.g, top.g);

    player->Play();
    const long before = player->FramesDrawn();
    fx.Frames(60);  // one second at 60 Hz of a 20 fps video
    EXPECT_GE(player->FramesDrawn() - before, 15);
    EXPECT_LE(player->FramesDrawn() - before, 25);
    fx.Frames(180);  // past the end of the three-second clip: it loops
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_LT(player->Time(), 3.0);
    EXPECT_EQ(prepared, 1) << "prepared once";
}

// A video whose header says 64 x 64 and whose later frames are wider than the cap, or hold more
// pixels than it allows: those frames are never made into pictures, and the player stops with a
// line saying why instead of decoding them (on the main thread) for ever.
TEST_F(VideoPlayerTest, FramesBeyondTheCapAreRefusedWhateverTheHeaderSaid) {
    for (const char* name : {"switch_wide.mp4", "switch_large.mp4"}) {
        SCOPED_TRACE(name);
        TestSupport::LogCapture log;
        player->targetTexture = std::make_shared<Engine::Texture>(64, 64);
        player->url = std::string(BLENDORA_PROMO_DIR) + "/hostile/" + name;
        ASSERT_TRUE(fs::exists(player->url));
        prepared = 0;
        player->Prepare();
        fx.Frames(1);
        ASSERT_EQ(prepared, 1) << "the first frames are within the cap";
        EXPECT_EQ(player->Width(), 64);
        player->Play();
        fx.Frames(120);  // two seconds of a 10 fps video of six frames, looping
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_LE(player->FramesDrawn(), 3);
        ASSERT_EQ(log.errors.size(), 1u);
        if (std::string(name) == "switch_wide.mp4") {
            EXPECT_NE(log.errors[0].find("4096x64"), std::string::npos) << log.errors[0];
        }
    }
}

TEST_F(VideoPlayerTest, WithoutATargetItMakesOneOfTheVideoSize) {
    player->url = SAMPLE;
    player->Prepare();
    ASSERT_TRUE(player->targetTexture);
    EXPECT_EQ(player->targetTexture->Width(), 320);
    EXPECT_EQ(player->targetTexture->Height(), 320);
}

TEST_F(VideoPlayerTest, FilesItCannotOpenNeverAnnounceThemselves) {
    const std::string garbage = fx.dir.File("garbage.mp4"), png = fx.dir.File("picture.mp4"),
                      cut = fx.dir.File("cut.mp4");
    { std::ofstream(garbage) << "this is not a video"; }
    fs::copy_file(std::string(BLENDORA_TEST_ASSETS) + "/streaming/Linux/apple_ingredient/00.png", png);
    {
        std::ifstream in(SAMPLE, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 2000);
    }
    for (const std::string& url :
         {fx.dir.File("missing.mp4"), garbage, png, cut, std::string("http://127.0.0.1:1/x.mp4")}) {
        SCOPED_TRACE(url);
        TestSupport::LogCapture log;
        player->url = url;
        player->Prepare();
        fx.Frames(2);
        EXPECT_FALSE(player->IsPrepared());
        EXPECT_EQ(prepared, 0);
        EXPECT_EQ(log.errors.size(), 1u);
    }
}

TEST_F(VideoPlayerTest, TheDecoderModuleIsMappedOnlyWhileAVideoIsOpen) {
    const std::string module = std::string("/") + Media::VideoPlayer::DECODER_MODULE;
    EXPECT_FALSE(Mapped(module));
    EXPECT_FALSE(Mapped("/libavcodec.so"));
    player->url = other->url = SAMPLE;
    player->Prepare();
    other->Prepare();
    ASSERT_TRUE(player->IsPrepared());
    ASSERT_TRUE(other->IsPrepared());
    EXPECT_TRUE(Mapped(module));
    EXPECT_TRUE(Mapped("/libavcodec.so"));

    // One player lets its video go (its next file cannot be opened); the other plays on.
    player->url = fx.dir.File("missing.mp4");
    {
        TestSupport::LogCapture log;
        player->Prepare();
    }
    EXPECT_FALSE(player->IsPrepared());
    other->Play();
    const long before = other->FramesDrawn();
    fx.Frames(30);
    EXPECT_GT(other->FramesDrawn(), before);
    EXPECT_TRUE(Mapped(module));

    // The scene ends with the other player: no video is open, and FFmpeg goes with the module.
    ASSERT_TRUE(fx.runtime->LoadSceneNow("s"));
    EXPECT_FALSE(Mapped(module));
    EXPECT_FALSE(Mapped("/libavcodec.so"));

    // The next video loads it again.
    Listen();
    player->url = SAMPLE;
    player->Prepare();
    fx.Frames(1);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player->Width(), 320);
    EXPECT_TRUE(Mapped(module));
}

TEST_F(VideoPlayerTest, ADecoderModuleThatCannotBeUsedIsOneErrorLineAndNoVideo) {
    TestSupport::TempDir empty, notALibrary, noTable;
    { std::ofstream(notALibrary.File(Media::VideoPlayer::DECODER_MODULE)) << "not a library"; }
    // A real library of the system, but not the decoder.
    fs::copy_file(BLENDORA_OTHER_LIBRARY, noTable.File(Media::VideoPlayer::DECODER_MODULE));
    for (const std::string& folder :
         {empty.Path(), notALibrary.Path(), noTable.Path(), std::string(BLENDORA_OLD_DECODER_DIR)}) {
        SCOPED_TRACE(folder);
        auto texture = std::make_shared<Engine::Texture>(160, 160);
        const auto version = texture->Version();
        player->targetTexture = texture;
        player->url = SAMPLE;
        player->UseDecoderFolder(folder);
        TestSupport::LogCapture log;
        player->Prepare();
        player->Play();
        fx.Frames(5);
        EXPECT_FALSE(player->IsPrepared());
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_EQ(prepared, 0);
        EXPECT_EQ(player->FramesDrawn(), 0);
        EXPECT_EQ(texture->Version(), version);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(folder + "/" + Media::VideoPlayer::DECODER_MODULE), std::string::npos)
            << log.errors[0];
    }
    EXPECT_FALSE(Mapped(std::string("/") + Media::VideoPlayer::DECODER_MODULE));
}

}  // namespace
