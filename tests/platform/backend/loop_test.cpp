#include "platform/backend/Loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "support/BackendTestSupport.h"
#include "support/EngineFixture.h"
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

// Drawn frames of any length run the fixed steps their real time holds: a fast display draws
// frames without a step, a slow one runs several per frame, a stall is cut short.
TEST_F(LoopTest, DrawnFramesRunTheFixedStepsOfTheirTime) {
    struct Case {
        const char* name;
        double frameSeconds;
        int frames;
        std::int64_t steps;
        double simulated;  // seconds the steps cover
    };
    const Case cases[] = {
        {"60 Hz", 1.0 / 60.0, 60, 60, 1.0},
        {"144 Hz", 1.0 / 144.0, 144, 60, 1.0},
        {"30 Hz", 1.0 / 30.0, 30, 60, 1.0},
        {"20 Hz", 0.05, 10, 30, 0.5},
        // A second-long stall runs five steps; the rest is dropped, not caught up later.
        {"stalled", 1.0, 3, 3 * Engine::MAX_STEPS_PER_FRAME,
         3 * Engine::MAX_STEPS_PER_FRAME * Engine::FIXED_STEP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::EngineFixture fresh;
        Engine::HeadlessBackend headless(c.frameSeconds);
        EXPECT_EQ(Engine::RunFrames(headless, *fresh.runtime, c.frames), 0);
        EXPECT_EQ(fresh.runtime->Time().FrameCount(), c.steps);
        EXPECT_NEAR(fresh.runtime->Time().RealtimeSinceStartup(), c.simulated, 1e-9);
        EXPECT_FLOAT_EQ(fresh.runtime->Time().DeltaTime(), static_cast<float>(Engine::FIXED_STEP));
        EXPECT_LT(fresh.runtime->PendingTime(), Engine::FIXED_STEP);
    }
}

// At 144 Hz two frames in five run no step; none runs two.
TEST_F(LoopTest, AFastDisplayRunsAtMostOneStepPerFrame) {
    Engine::HeadlessBackend headless(1.0 / 144.0);
    std::vector<int> steps;
    for (int frame = 0; frame < 144; ++frame) steps.push_back(env.runtime->Frame(headless.FrameSeconds()));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 1), 60);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 0), 84);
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
