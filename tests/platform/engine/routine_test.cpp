#include "platform/engine/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Signal.h"
#include "platform/engine/Time.h"
#include "support/LogCapture.h"

using namespace Engine;

namespace {

// A runner over its own virtual clock: every Frame() is one frame of `dt` real seconds.
struct Clock {
    TimeState time;
    RoutineRunner runner{time};
    void Frame(double dt = 0.1) {
        time.Advance(dt);
        runner.Tick();
    }
};

Routine CountFrames(int& steps, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++steps;
        co_await NextFrame{};
    }
    ++steps;
}

Routine WaitReal(double seconds, bool& done) {
    co_await WaitRealSeconds{seconds};
    done = true;
}

Routine WaitGame(double seconds, bool& done) {
    co_await WaitGameSeconds{seconds};
    done = true;
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await NextFrame{};
    log.push_back("child middle");
    co_await NextFrame{};
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log, const TimeState& time) {
    log.push_back("parent start");
    co_await Child(log);
    log.push_back("parent after child @" + std::to_string(time.FrameCount()));
}

}  // namespace

TEST(Routine, NextFrameResumesOncePerFrameAndStartRunsToTheFirstWait) {
    Clock c;
    int steps = 0;
    auto h = c.runner.Start(CountFrames(steps, 3));
    EXPECT_EQ(steps, 1);  // ran at once up to the first wait
    c.runner.Tick();      // same frame: nothing new
    EXPECT_EQ(steps, 1);
    c.Frame();
    EXPECT_EQ(steps, 2);
    c.Frame();
    c.Frame();
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(c.runner.IsRunning(h));
    EXPECT_EQ(c.runner.Count(), 0u);
}

TEST(Routine, RealSecondsIgnoreTheTimeScaleAndGameSecondsFollowIt) {
    Clock c;
    c.time.SetTimeScale(0.5f);
    bool realDone = false, gameDone = false;
    c.runner.Start(WaitReal(1.0, realDone));
    c.runner.Start(WaitGame(1.0, gameDone));
    int realFrame = 0, gameFrame = 0;
    for (int frame = 1; frame <= 30 && !(realDone && gameDone); ++frame) {
        c.Frame(0.25);
        if (realDone && !realFrame) realFrame = frame;
        if (gameDone && !gameFrame) gameFrame = frame;
    }
    EXPECT_EQ(realFrame, 4);  // 4 x 0.25 s of real time
    EXPECT_EQ(gameFrame, 8);  // 8 x 0.125 s of game time
}

// A wait of whole steps ends on its step, although sums of 1/60 s and a float 0.05 fall a hair
// short of each other; a wait a little longer than whole steps still takes the next one.
TEST(Routine, WaitsOfWholeStepsEndOnTheirStep) {
    struct Case {
        float seconds;
        int frames;  // steps of 1/60 s until the wait ends
    };
    for (const Case c : {Case{0.05f, 3}, Case{0.025f, 2}, Case{1.f / 60.f, 1}, Case{0.0125f, 1},
                         Case{0.051f, 4}, Case{1.f, 60}}) {
        SCOPED_TRACE(c.seconds);
        for (bool game : {false, true}) {
            Clock clock;
            clock.Frame(FIXED_STEP * 7);  // the wait starts at some time of the level
            bool done = false;
            clock.runner.Start(game ? WaitGame(c.seconds, done) : WaitReal(c.seconds, done));
            int frames = 0;
            while (!done && frames < 200) {
                clock.Frame(FIXED_STEP);
                ++frames;
            }
            EXPECT_EQ(frames, c.frames) << (game ? "game time" : "real time");
        }
    }
}

TEST(Routine, WaitUntilResumesInTheFrameTheConditionHolds) {
    Clock c;
    bool flag = false;
    int after = 0;
    auto r = [&]() -> Routine {
        WaitUntil until{[&] { return flag; }};
        co_await until;
        ++after;
    };
    c.runner.Start(r());
    c.Frame();
    c.Frame();
    EXPECT_EQ(after, 0);
    flag = true;
    c.Frame();
    EXPECT_EQ(after, 1);
}

// The condition of a wait is code the runner runs for the routine: a stop there holds at once, and
// a failure there ends that routine alone (logged) instead of leaving the frame.
TEST(Routine, ConditionThatStopsOrFailsEndsOnlyItsRoutine) {
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case& k : {Case{"stops its routine", false}, Case{"throws", true}}) {
        TestSupport::LogCapture log;
        Clock c;
        RoutineHandle self;
        bool ask = false;
        int after = 0, other = 0;
        auto r = [&]() -> Routine {
            WaitUntil until{[&] {
                if (!ask) return false;
                if (k.throws) throw std::runtime_error("no answer");
                c.runner.Stop(self);
                return true;
            }};
            co_await until;
            ++after;
        };
        self = c.runner.Start(r());
        c.runner.Start(CountFrames(other, 10));
        c.Frame();
        ask = true;
        EXPECT_NO_THROW(c.Frame()) << k.name;
        c.Frame();
        EXPECT_EQ(after, 0) << k.name;
        EXPECT_FALSE(c.runner.IsRunning(self)) << k.name;
        EXPECT_EQ(other, 4) << k.name << ": the other routine goes on";
        EXPECT_EQ(c.runner.Count(), 1u) << k.name;
        EXPECT_EQ(log.errors.size(), k.throws ? 1u : 0u) << k.name;
        if (k.throws && !log.errors.empty()) {
            EXPECT_EQ(log.errors[0], "Routine failed: no answer");
        }
    }
}

TEST(Routine, AwaitedRoutineRunsToItsEndAndTheParentGoesOnInThatFrame) {
    Clock c;
    std::vector<std::string> log;
    c.runner.Start(Parent(log, c.time));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    c.Frame();
    EXPECT_EQ(log.back(), "child middle");
    c.Frame();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], "child end");
    EXPECT_EQ(log[4], "parent after child @2");
    EXPECT_EQ(c.runner.Count(), 0u);
}

TEST(Routine, StoppedFromAHandlerInsideAnotherRoutineItNeverRunsAgain) {
    Clock c;
    int victimSteps = 0;
    RoutineHandle victim;
    Signal<> stopRequested;
    stopRequested.Connect(&c, std::function<void()>([&] { c.runner.Stop(victim); }));
    auto killer = [&]() -> Routine {
        co_await NextFrame{};
        stopRequested();  // a notification handler stops the other routine
    };
    // The killer starts first, so in frame 1 it runs before the victim, which is also due then.
    c.runner.Start(killer());
    victim = c.runner.Start(CountFrames(victimSteps, 100));
    EXPECT_EQ(victimSteps, 1);
    c.Frame();
    c.Frame();
    c.Frame();
    EXPECT_EQ(victimSteps, 1);
    EXPECT_FALSE(c.runner.IsRunning(victim));
    EXPECT_EQ(c.runner.Count(), 0u);
}

TEST(Routine, StoppingItselfEndsTheRoutineAtItsNextWait) {
    Clock c;
    RoutineHandle self;
    int before = 0, after = 0;
    auto r = [&]() -> Routine {
        co_await NextFrame{};
        ++before;
        c.runner.Stop(self);
        co_await NextFrame{};
        ++after;
    };
    self = c.runner.Start(r());
    for (int i = 0; i < 4; ++i) c.Frame();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(c.runner.IsRunning(self));
}

TEST(Routine, StopAllStopsOnlyTheOwnersRoutines) {
    Clock c;
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    c.runner.Start(CountFrames(a, 10), &ownerA);
    c.runner.Start(CountFrames(b, 10), &ownerB);
    c.runner.StopAll(&ownerA);
    c.Frame();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}
