#include "platform/backend/Loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "support/BackendTestSupport.h"
#include "support/LogCapture.h"

using namespace BackendTest;

namespace {

// Asks the runtime to quit with `code` in its n-th update.
class QuitAfter : public Engine::Component {
  public:
    QuitAfter(int updates, int code) : updates_(updates), code_(code) {}
    void Update() override {
        if (++seen_ == updates_) GetRuntime().RequestQuit(code_);
    }

  private:
    int updates_;
    int code_;
    int seen_ = 0;
};

using ErrorLines = TestSupport::LogCapture;

class LoopTest : public ::testing::Test, public SceneShots {
  protected:
    void SetUp() override { ASSERT_TRUE(loaded); }
};

}  // namespace

TEST_F(LoopTest, RunsTheGivenFramesOnTheVirtualClock) {
    Engine::HeadlessBackend headless(0.05);
    EXPECT_EQ(Engine::RunFrames(headless, *env.runtime, 10), 0);
    EXPECT_EQ(env.runtime->Time().FrameCount(), 10);
    EXPECT_NEAR(env.runtime->Time().RealtimeSinceStartup(), 0.5, 1e-9);
    EXPECT_FLOAT_EQ(env.runtime->Time().DeltaTime(), 0.05f);
}

TEST_F(LoopTest, StopsWhenTheRuntimeQuitsAndReturnsItsCode) {
    struct Case {
        int frames;  // <= 0: until quit
        int quitAt;
        int code;
        int expectedFrames;
        int expectedCode;
    };
    const Case cases[] = {
        {100, 5, 3, 5, 3},
        {0, 30, 0, 30, 0},
        {-1, 12, 7, 12, 7},
        {4, 10, 9, 4, 0},  // the frames run out first
    };
    for (const auto& c : cases) {
        // A fresh runtime each case: the quit flag stays set once raised.
        TestSupport::EngineFixture fresh;
        fresh.UseScenes({"s"}, [&](Engine::Scene& scene) {
            scene.Root().CreateChild("Quitter").AddComponent<QuitAfter>(c.quitAt, c.code);
        });
        ASSERT_TRUE(fresh.runtime->LoadSceneNow("s"));
        Engine::HeadlessBackend headless;
        EXPECT_EQ(Engine::RunFrames(headless, *fresh.runtime, c.frames), c.expectedCode) << c.quitAt;
        EXPECT_EQ(fresh.runtime->Time().FrameCount(), c.expectedFrames) << c.quitAt;
    }
}

TEST_F(LoopTest, QuitBeforeTheFirstFrameRunsNoFrame) {
    env.runtime->RequestQuit(2);
    Engine::HeadlessBackend headless;
    EXPECT_EQ(Engine::RunFrames(headless, *env.runtime, 10), 2);
    EXPECT_EQ(env.runtime->Time().FrameCount(), 0);
}

TEST_F(LoopTest, WritesTheLastFrameAsScreenshot) {
    AddRect(Root(), "Red", {0, 0, 1080, 960}, {1, 0, 0, 1});
    Engine::HeadlessBackend headless;
    const std::string path = env.dir.File("last.png");
    EXPECT_EQ(Engine::RunFrames(headless, *env.runtime, 3, path), 0);
    const Png png = ReadPng(path);
    ASSERT_TRUE(png.Valid());
    EXPECT_EQ(png.width, 1080);
    EXPECT_EQ(png.height, 1920);
    EXPECT_EQ(png.At(500, 1900), RED);   // lower half
    EXPECT_EQ(png.At(500, 100), BLACK);  // upper half
}

TEST_F(LoopTest, UnwritableScreenshotFailsWithOneErrorLine) {
    ErrorLines errors;
    Engine::HeadlessBackend headless;
    const std::string path = env.dir.File("no/such/folder/shot.png");
    EXPECT_EQ(Engine::RunFrames(headless, *env.runtime, 2, path), 1);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find(path), std::string::npos) << errors.errors[0];
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LoopTest, AFailedRunKeepsItsCodeWhenTheScreenshotFailsToo) {
    ErrorLines errors;
    env.runtime->RequestQuit(4);
    Engine::HeadlessBackend headless;
    EXPECT_EQ(Engine::RunFrames(headless, *env.runtime, 2, env.dir.File("missing/dir/x.png")), 4);
    EXPECT_EQ(errors.errors.size(), 1u);
}
