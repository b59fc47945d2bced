// The local ad network on its own: when its callbacks arrive, how pausing holds them, how its
// placeholder layout is checked, and that its fill rolls repeat with the seed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/SceneReader.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "support/BuildPaths.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using TestSupport::EngineFixture;

// Runs the local ad network in an engine fixture and moves time on by stepping frames, so a delay
// becomes a frame count: 0.5 s is 30 frames at 60 a second. The shared path is to install the
// network on the runtime, connect Recorder, call Init, ask for ads and step frames; the seed and
// layout tests build fixtures of their own instead. Recorder turns load events into short words in
// order of arrival, so comparing one list checks both what came and in which order. Placeholders
// are closed by queued pointer presses, which take effect when a frame runs.
struct Recorder {
    std::vector<std::string> calls;
    // The handlers keep this object's address, so a Recorder must stay in place while the network
    // can still raise events.
    void Attach(Sdk::AdNetwork& n) {
        n.BannerAdLoadedEvent.Connect(this, [this] { calls.push_back("banner"); });
        n.BannerAdLoadFailedEvent.Connect(this, [this](Sdk::AdError) { calls.push_back("banner failed"); });
        n.InterstitialAdReadyEvent.Connect(this, [this] { calls.push_back("ready"); });
        n.InterstitialAdLoadFailedEvent.Connect(this, [this](Sdk::AdError) { calls.push_back("no fill"); });
        n.RewardedVideoAvailabilityChangedEvent.Connect(
            this, [this](bool a) { calls.push_back(a ? "video" : "no video"); });
    }
};

class AdNetworkTest : public ::testing::Test {
  protected:
    // Connects the recorder before the test can call Init or load anything, so no callback of
    // those calls is missed. The fixed default seed keeps the fill rolls the same from run to run.
    Sdk::LocalAdNetwork& Install(Sdk::LocalAdNetworkSettings s, std::uint64_t seed = 1) {
        auto& n = Sdk::LocalAdNetwork::Install(*env.runtime, std::move(s), seed);
        recorder.Attach(n);
        return n;
    }
    // Declared before env, so it already captures while the engine starts; an error logged there
    // would count in a test that checks the number of errors.
    TestSupport::LogCapture log;
    EngineFixture env{BLENDORA_TEST_ASSETS};
    Recorder recorder;
};

TEST_F(AdNetworkTest, CallbacksComeInALaterFrameAfterTheirDelay) {
    Sdk::LocalAdNetworkSettings s;
    s.interstitialLoadSeconds = 1.0;
    s.rewardedLoadSeconds = 0.5;
    auto& network = Install(s);
    network.Init("0badf00d");
    network.LoadBanner(Sdk::BannerSize::Smart, Sdk::BannerPosition::Bottom);
    network.LoadInterstitial();
    // Nothing is reported from inside the load calls themselves; a caller can finish its own work
    // before a callback runs.
    EXPECT_TRUE(recorder.calls.empty());
    env.Frames(1);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"banner"});
    EXPECT_TRUE(network.BannerVisible());
    // Frame 30 in all. The video was never asked for: its 0.5 s load starts by itself with Init.
    env.Frames(29);  // 0.5 s
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"banner", "video"}));
    // Frame 59, one short of the interstitial's 60.
    env.Frames(29);
    EXPECT_FALSE(network.IsInterstitialReady());
    // Frame 61: the spare frame absorbs rounding in the summed frame times.
    env.Frames(2);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"banner", "video", "ready"}));
    EXPECT_TRUE(network.IsInterstitialReady());
}

TEST_F(AdNetworkTest, APausedAppHoldsEveryCallback) {
    Sdk::LocalAdNetworkSettings s;
    s.bannerLoadSeconds = 0.5;
    auto& network = Install(s);
    network.Init("0badf00d");
    network.LoadBanner(Sdk::BannerSize::Smart, Sdk::BannerPosition::Top);
    env.Frames(1);
    recorder.calls.clear();  // the first video report
    // The network is told directly and the runtime keeps running frames, so it is the network's
    // own hold that is tested. The 120 frames are 2 s, four times the banner's delay.
    network.OnApplicationPause(true);
    env.Frames(120);
    EXPECT_TRUE(recorder.calls.empty());
    network.OnApplicationPause(false);
    // 31 frames cover the 0.5 s delay even when it is counted from the resume.
    env.Frames(31);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"banner"});
    // The top position moves the strip to the top edge.
    EXPECT_EQ(network.BannerObject().rect.anchorMin.y, 1.f);
}

TEST_F(AdNetworkTest, NothingLoadsBeforeInitAndAnEmptyKeyKeepsTheNetworkOff) {
    auto& network = Install({});
    network.LoadBanner(Sdk::BannerSize::Smart, Sdk::BannerPosition::Bottom);
    network.Init("");
    network.LoadInterstitial();
    // Callbacks arrive in later frames, so without these steps the empty list would prove nothing.
    env.Frames(3);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(network.Initialized());
    // Three calls are refused: the banner before Init, the Init itself and the interstitial after
    // it.
    EXPECT_EQ(log.errors.size(), 3u);
}

TEST_F(AdNetworkTest, FillRollsRepeatWithTheSeed) {
    auto pattern = [](std::uint64_t seed) {
        // A fresh engine and network for each call, so that the rolls start from the seed again.
        EngineFixture e{BLENDORA_TEST_ASSETS};
        Sdk::LocalAdNetworkSettings s;
        s.interstitialFillRate = 0.5;
        s.rewardedFillRate = 0.0;
        // At most 3 frames a round make 24 * 3 = 72 frames, or 1.2 s, so no rewarded retry falls
        // within the run.
        s.rewardedRetrySeconds = 100.0;
        auto& n = Sdk::LocalAdNetwork::Install(*e.runtime, s, seed);
        n.Init("0badf00d");
        std::string fills;
        for (int i = 0; i < 24; ++i) {
            n.LoadInterstitial();
            e.Frames(1);
            fills += n.IsInterstitialReady() ? 'R' : '-';
            // A ready interstitial is shown and closed before the next round; left loaded, it
            // would go on reading as R.
            if (n.IsInterstitialReady()) {
                n.ShowInterstitial();
                e.Frames(1);
                e.runtime->QueuePointer(Engine::Runtime::PointerAction::Down, {1000.f, 1750.f});
                e.runtime->QueuePointer(Engine::Runtime::PointerAction::Up, {1000.f, 1750.f});
                e.Frames(1);
            }
        }
        return fills;
    };
    const std::string a = pattern(7);
    EXPECT_EQ(a, pattern(7));
    // Both outcomes must occur, since a constant pattern would repeat whatever the seed did.
    EXPECT_NE(a.find('R'), std::string::npos);
    EXPECT_NE(a.find('-'), std::string::npos);
}

TEST_F(AdNetworkTest, TheScreenIsHeldWhileAnyPlaceholderIsUp) {
    auto& network = Install({});
    network.Init("0badf00d");
    network.LoadInterstitial();
    env.Frames(2);
    ASSERT_TRUE(network.IsRewardedVideoAvailable());
    ASSERT_TRUE(network.IsInterstitialReady());
    network.ShowRewardedVideo();
    network.ShowInterstitial();
    EXPECT_TRUE(env.runtime->ScreenHeld());
    // The interstitial, drawn above, closes first; the video under it still holds the screen.
    auto click = [&](const Engine::GameObject& o) {
        const Engine::Rect r = o.LocalRect();
        // The centre is found in the control's own space and then carried to the screen: a rect at
        // x = -40 with width 80 has its centre at 0. The test thus follows the control when the
        // layout moves it.
        const Engine::Vec2 p = o.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        env.runtime->QueuePointer(Engine::Runtime::PointerAction::Down, p);
        env.runtime->QueuePointer(Engine::Runtime::PointerAction::Up, p);
        env.Frames(1);
    };
    click(network.InterstitialCloseObject());
    EXPECT_FALSE(network.InterstitialShowing());
    // A plain flag cleared by the first close would fail here.
    EXPECT_TRUE(env.runtime->ScreenHeld());
    click(network.RewardedSkipObject());
    EXPECT_FALSE(network.RewardedShowing());
    EXPECT_FALSE(env.runtime->ScreenHeld());
}

// Interstitials asked for at moments of play (seconds since the network started): pacing, the
// quiet time after a rewarded video and at the start of a session, and the hourly cap decide.
TEST_F(AdNetworkTest, InterstitialsArePacedAndCappedPerPlacement) {
    Sdk::LocalAdNetworkSettings s;
    s.interstitialPacingSeconds = 90.0;
    s.interstitialAfterRewardedSeconds = 60.0;
    s.interstitialStartDelaySeconds = 120.0;
    s.interstitialCapPerHour = 4;
    auto& network = Install(s);
    std::vector<int> failures;
    network.InterstitialAdShowFailedEvent.Connect(this, [&](Sdk::AdError e) { failures.push_back(e.code); });
    network.Init("0badf00d");
    network.LoadInterstitial();
    env.Frames(2);
    auto at = [&](double seconds) {
        const double now = env.runtime->Time().RealtimeSinceStartup();
        // Steps to an absolute time: from 30 s to 125 s is 95 * 60 = 5700 frames. Rounding keeps a
        // tiny error in the clock from costing a frame. Targets must rise, as time cannot go back.
        env.Frames(static_cast<int>(std::lround((seconds - now) * 60.0)), 1.0 / 60.0);
    };
    auto close = [&] {
        const Engine::GameObject& o = network.InterstitialCloseObject();
        const Engine::Rect r = o.LocalRect();
        const Engine::Vec2 p = o.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        env.runtime->QueuePointer(Engine::Runtime::PointerAction::Down, p);
        env.runtime->QueuePointer(Engine::Runtime::PointerAction::Up, p);
        env.Frames(3);
    };
    struct Ask {
        double at;
        bool rewardedFirst;  // a rewarded video is watched to its end just before
        bool shown;
    };
    // Each refused row breaks one rule alone. At 330 the last interstitial is 110 s old, so pacing
    // would allow it and the rewarded video decides; at 600 it is 100 s old and the cap decides.
    // At 3730 the one shown at 125 is 3605 s old and no longer counts.
    const Ask asks[] = {
        {30.0, false, false},   // the first level of the session
        {125.0, false, true},   // the start delay is over
        {180.0, false, false},  // 55 s after the last one
        {220.0, false, true},   // 95 s after it
        {330.0, true, false},   // right after a rewarded video
        {400.0, false, true},   // 60 s after the video, 180 s after the last interstitial
        {500.0, false, true},   // the fourth within the hour
        {600.0, false, false},  // a fifth is capped
        {3730.0, false, true},  // an hour after the first of the four
    };
    int shown = 0;
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.at);
        if (a.rewardedFirst) {
            // The video starts 10 s before the ask, so its length plus the spare frames must stay
            // under that for the next step to go forwards.
            at(a.at - 10.0);
            ASSERT_TRUE(network.IsRewardedVideoAvailable());
            network.ShowRewardedVideo();
            env.Frames(static_cast<int>(s.rewardedVideoSeconds * 60.0) + 3);
            ASSERT_FALSE(network.RewardedShowing());
        }
        at(a.at);
        ASSERT_TRUE(network.IsInterstitialReady()) << "a paced interstitial stays ready";
        // Cleared for each ask, so the comparison below also proves that a refusal is reported
        // exactly once.
        failures.clear();
        network.ShowInterstitial();
        env.Frames(2);
        EXPECT_EQ(network.InterstitialShowing(), a.shown);
        if (a.shown) {
            ++shown;
            close();
            network.LoadInterstitial();  // as the game does after a close
            env.Frames(2);
        } else {
            EXPECT_EQ(failures, std::vector<int>{524}) << "Placement capped";
        }
    }
    EXPECT_EQ(shown, 5);
}

TEST_F(AdNetworkTest, AnIncompleteLayoutNamesTheFileAndThePart) {
    EngineFixture bare;
    std::filesystem::create_directories(bare.dir.Path() + "/ads");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Install reads it. Every part the check asks for must be here except Skip, or another
    // part would be named first.
    std::ofstream(bare.dir.Path() + "/ads/placeholders.json") << R"({"objects": [{"name": "AdPlaceholders",
        "children": [{"name": "Banner"}, {"name": "Interstitial", "children": [
            {"name": "Close", "components": [{"type": "Button"}]}]},
          {"name": "Rewarded", "children": [{"name": "Countdown", "components": [{"type": "Text"}]}]}]}]})";
    try {
        Sdk::LocalAdNetwork::Install(*bare.runtime, {}, 1);
        FAIL() << "installed without the skip control";
    } catch (const Engine::SceneError& e) {
        // The whole text is compared: file, path of the object from the root, then what is wrong
        // with it.
        EXPECT_STREQ(e.what(), "ads/placeholders.json: AdPlaceholders/Rewarded/Skip: missing");
    }
}

}  // namespace
