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

namespace {

// Loads the scene `next` in its n-th update.
class LoadAfter : public Engine::Component {
  public:
    LoadAfter(int updates, std::string next) : updates_(updates), next_(std::move(next)) {}
    void Update() override {
        if (++seen_ == updates_) GetRuntime().LoadScene(next_);
    }

  private:
    int updates_;
    std::string next_;
    int seen_ = 0;
};

// Counts when a step ran and a scene first ran its starts.
class CountStarts : public Engine::Component {
  public:
    explicit CountStarts(int& starts) : starts_(starts) {}
    void Start() override { ++starts_; }

  private:
    int& starts_;
};

// A headless backend that notes what the loop asked of it in a frame.
class NotingBackend : public Engine::HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    enum class Call { None, Prepare, Present };
    void Present(Engine::Runtime& /*runtime*/) override { call = Call::Present; }
    void Prepare(Engine::Runtime& /*runtime*/) override { call = Call::Prepare; }
    Call call = Call::None;
};

}  // namespace

// However many steps a frame holds (60, 30, 20 Hz, a stall), the step that builds a new scene ends
// its frame, which shows nothing new; the next frame starts the scene and makes its first picture
// ready without showing it; the one after shows it. The frames after the build take the steps of
// the time left, so no step is lost but those a stall drops anyway.
TEST_F(LoopTest, ASceneIsBuiltStartedAndPreparedInFramesOfTheirOwnBeforeItIsShown) {
    using Call = NotingBackend::Call;
    struct Case {
        const char* name;
        double frameSeconds;
        int frames;
        std::int64_t steps;
    };
    const Case cases[] = {
        {"60 Hz", 1.0 / 60.0, 60, 60},
        {"30 Hz", 1.0 / 30.0, 30, 60},
        {"20 Hz", 0.05, 20, 60},
        // The first frame runs 3 steps and stops at the load; the next two run 5 each.
        {"stalled", 1.0, 3, 3 + 2 * Engine::MAX_STEPS_PER_FRAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::EngineFixture fresh;
        int starts = 0;
        fresh.UseScenes({"a", "b"}, [&](Engine::Scene& scene) {
            if (scene.Name() == "a") scene.Root().CreateChild("Loader").AddComponent<LoadAfter>(3, "b");
            scene.Root().CreateChild("Counter").AddComponent<CountStarts>(starts);
        });
        auto& rt = *fresh.runtime;
        ASSERT_TRUE(rt.LoadSceneNow("a"));
        NotingBackend backend(c.frameSeconds);
        std::vector<Call> calls;
        std::vector<int> built;  // frames whose step built a scene
        for (int frame = 0; frame < c.frames; ++frame) {
            const int loads = rt.SceneLoads();
            backend.call = Call::None;
            ASSERT_EQ(Engine::RunFrames(backend, rt, 1), 0);
            calls.push_back(backend.call);
            if (rt.SceneLoads() != loads) built.push_back(frame);
        }
        EXPECT_EQ(rt.Time().FrameCount(), c.steps);
        EXPECT_EQ(starts, 2);
        ASSERT_EQ(built.size(), 1u);
        const auto b = static_cast<size_t>(built[0]);
        ASSERT_LT(b + 2, calls.size());
        EXPECT_EQ(calls[b], Call::None) << "the frame that builds the scene shows the last picture";
        EXPECT_EQ(calls[b + 1], Call::Prepare) << "the scene starts and its first picture is made ready";
        EXPECT_EQ(calls[b + 2], Call::Present);
        // The first scene, loaded before the loop, the same way.

        // The first scene, loaded before the loop, the same way, unless the first frame's steps
        // already replaced it (20 Hz and the stall run its third step in the first frame).
        if (b > 0) {
            EXPECT_EQ(calls[0], Call::Prepare);
        }
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Call::Prepare), b > 0 ? 2 : 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Call::None), 1);
    }
}
