// What the player sees, written as a PNG by the headless backend: the same level played the same way
// with the same seed gives the same file, byte for byte, so screenshots can be compared across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend/HeadlessBackend.h"
#include "support/GameFixture.h"

namespace {

TEST(Screenshot, TheSameSeedAndPlayGiveTheSameFile) {
    std::string shots[2];
    for (std::string& shot : shots) {
        TestSupport::GameFixture play;
        ASSERT_TRUE(play.Open(TestSupport::GameSetup().Seed(9).Saved([](Data::UserData& u) { u.Level = 3; })))
            << play.error;
        play.Begin();
        play.Tap(play.Object("GameRoot/SidePanel/SideTab"));
        play.Seconds(0.5);
        Engine::HeadlessBackend backend;
        std::string error;
        ASSERT_TRUE(backend.Init(error)) << error;
        const std::string file = play.data.File("shot.png");
        ASSERT_TRUE(backend.Screenshot(play.Runtime(), file));
        std::ifstream in(file, std::ios::binary);
        shot.assign(std::istreambuf_iterator<char>(in), {});
        if (const char* keep = std::getenv("SCREENSHOT_COPY"))
            std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_GT(shots[0].size(), 1000u);
    EXPECT_TRUE(shots[0] == shots[1]) << "the two screenshots differ";
}

}  // namespace
