/*
 * Plays press, move and release gestures into a SwipeDetector in a bare engine scene and compares
 * the directions it reports, in order, with a table. Each gesture runs at 60 Hz and at 144 Hz in a
 * new fixture, so the outcome has to depend on elapsed time and distance and not on the number of
 * frames. The four swipe signals append to one list, which also exposes doubled or unwanted
 * reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection/SwipeDetector.h"
#include "support/EngineFixture.h"

namespace {

using Engine::Runtime;
using Engine::Vec2;

// A gesture: press at `from`, release at `to` `seconds` later, with moves in between.
struct Gesture {
    const char* name;
    Vec2 from, to;
    double seconds;
    // Order matters: a diagonal gesture reports its horizontal direction before its vertical one.
    std::vector<std::string> expected;
};

TEST(SwipeDetector, ReportsEachAxisPastTheThresholdWithinTheTime) {
    // The distance must be more than 50 on an axis: 300 to 350 reports nothing, while 300 to 249
    // is 51 and gives left. y grows upwards, so 300 to 220 is down.
    const std::vector<Gesture> cases = {
        {"60 px right in 0.25 s", {300, 300}, {360, 300}, 0.25, {"right"}},
        {"the same over 0.4 s", {300, 300}, {360, 300}, 0.4, {}},
        {"40 px", {300, 300}, {260, 300}, 0.2, {}},
        {"exactly at the threshold", {300, 300}, {350, 300}, 0.2, {}},
        {"just past it, left", {300, 300}, {249, 300}, 0.2, {"left"}},
        {"both axes from one gesture", {300, 300}, {370, 220}, 0.2, {"right", "down"}},
        {"up", {300, 300}, {305, 400}, 0.1, {"up"}},
    };
    for (double dt : {1.0 / 60.0, 1.0 / 144.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dt < 0.01 ? " at 144 Hz" : " at 60 Hz"));
            TestSupport::EngineFixture f;
            DefaultNamespace::SwipeDetector* detector = nullptr;
            std::vector<std::string> seen;
            f.UseScenes({"s"}, [&](Engine::Scene& s) {
                detector = &s.Root().CreateChild("Swipes").AddComponent<DefaultNamespace::SwipeDetector>();
            });
            ASSERT_TRUE(f.runtime->LoadSceneNow("s"));
            detector->OnSwipeLeft.Connect(&seen, std::function<void()>([&] { seen.push_back("left"); }));
            detector->OnSwipeRight.Connect(&seen, std::function<void()>([&] { seen.push_back("right"); }));
            detector->OnSwipeUp.Connect(&seen, std::function<void()>([&] { seen.push_back("up"); }));
            detector->OnSwipeDown.Connect(&seen, std::function<void()>([&] { seen.push_back("down"); }));
            f.Frames(2, dt);
            f.runtime->QueuePointer(Runtime::PointerAction::Down, c.from);
            f.Frames(1, dt);
            // Adding 0.5 rounds to the nearest frame: 0.25 s is 15 frames at 60 Hz and 36 at 144
            // Hz, and 0.2 s at 144 Hz is 28.8, taken as 29.
            const int frames = static_cast<int>(c.seconds / dt + 0.5);
            // Stops one frame short because the release below brings the final position itself.
            for (int i = 1; i < frames; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(frames);
                f.runtime->QueuePointer(Runtime::PointerAction::Move, c.from + (c.to - c.from) * t);
                f.Frames(1, dt);
            }
            f.runtime->QueuePointer(Runtime::PointerAction::Up, c.to);
            // The extra frames give a late or repeated report the chance to appear in the list.
            f.Frames(10, dt);
            EXPECT_EQ(seen, c.expected);
            // A checked gesture moves the press point on to the release; a slow one is not checked.
            EXPECT_EQ(detector->fingerDown, c.seconds <= detector->timeThreshold ? c.to : c.from);
        }
    }
}

}  // namespace
