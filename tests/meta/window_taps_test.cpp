// Random players over the meta windows and the ad network's video: whatever they tap, skip or
// close, once every window is closed again a tap on the glass reaches the glass.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "blending/SmoothieView.h"
#include "data/FileTime.h"
#include "meta/MetaWindowView.h"
#include "meta/RouletteViews.h"
#include "meta/SettingsViews.h"
#include "meta/ShopViews.h"
#include "meta/StoreViews.h"
#include "selection/HintWindowView.h"
#include "support/GameFixture.h"

namespace {

class WindowTaps : public ::testing::Test {
  protected:
    void Open(std::uint64_t seed) {
        std::mt19937_64 setup(seed);
        auto ads = TestSupport::QuickAds();
        // Some videos fail, some are not there when asked, some arrive late.
        ads.rewardedShowFailRate = 0.15;
        ads.rewardedFillRate = 0.8;
        ads.rewardedRetrySeconds = 1.0;
        ads.rewardedLoadSeconds = 0.5;
        ads.callbackSeconds = 0.05;
        const bool spinUsed = setup() % 2 == 0;
        const std::uint16_t hints = static_cast<std::uint16_t>(setup() % 2);
        scene = std::make_unique<TestSupport::GameFixture>();
        // A later level of the run, ads bought off (no interstitial), today's reward claimed.
        ASSERT_TRUE(scene->Open(TestSupport::GameSetup().Seed(seed).Ads(ads).Saved([&](Data::UserData& u) {
            u.Ads = false;
            u.Coins = 500;
            u.Level = 5;
            u.Hints = hints;
            if (spinUsed) u.SetRouletteRotateDateTime(Data::UtcNow());
        }))) << scene->error;
        scene->Seconds(1.5);  // the level starts by itself and the panels come up
        windows = {scene->Find<DefaultNamespace::Window::Shop::ShopWindowView>(),
                   scene->Find<DefaultNamespace::SettingsWindowView>(),
                   scene->Find<DefaultNamespace::Window::Store::StoreWindowView>(),
                   scene->Find<DefaultNamespace::Window::Hint::HintWindowView>()};
        for (auto* w : windows) ASSERT_TRUE(w);
        wheel = scene->Find<DefaultNamespace::RouletteWindowView>();
        glass = scene->Find<DefaultNamespace::SmoothieView>();
        ASSERT_TRUE(wheel && glass);
        presses = 0;
        glass->OnClick.Connect(this, &WindowTaps::OnGlassPressed);
        targets.clear();
        for (const char* root : {"GameRoot/Coins", "GameRoot/HintButton", "GameRoot/SidePanel",
                                 "GameRoot/RouletteButton", "GameRoot/SettingsWindow", "GameRoot/ShopWindow",
                                 "GameRoot/StoreWindow", "GameRoot/RouletteWindow", "GameRoot/HintWindow"})
            for (auto* b : scene->Object(root).GetComponentsInChildren<Engine::Button>())
                targets.push_back(b);
        for (auto* b : scene->Runtime().PersistentScene().Root().GetComponentsInChildren<Engine::Button>())
            targets.push_back(b);
        ASSERT_GT(targets.size(), 10u);
    }

    bool AnyWindowOpen() const {
        if (wheel->IsVisible()) return true;
        for (auto* w : windows)
            if (w->IsVisible()) return true;
        return false;
    }
    void OnGlassPressed() { ++presses; }
    bool BackdropOn() { return scene->Object("GameRoot/Backdrop").ActiveSelf(); }

    // One move of a player who does not know the game: a visible control, a spot on the screen
    // above the bottom panel, the gear, or a pause.
    void RandomMove(std::mt19937_64& rng) {
        const int kind = static_cast<int>(rng() % 10);
        if (kind < 5) {
            std::vector<Engine::Button*> live;
            for (auto* b : targets)
                if (b->interactable && b->Object().ActiveInHierarchy()) live.push_back(b);
            if (!live.empty()) scene->Tap(live[rng() % live.size()]->Object());
        } else if (kind < 7) {
            scene->Tap(
                Engine::Vec2{static_cast<float>(60 + rng() % 960), static_cast<float>(700 + rng() % 1150)});
        } else if (kind < 8) {
            scene->Tap("GameRoot/SettingButton");
        } else {
            scene->Seconds(0.2 + static_cast<double>(rng() % 30) / 10.0);
        }
    }

    // Closes what is open as a player would: watches or skips a video, closes an ad, waits for
    // a spin, taps a close button or the dim layer beside a window.
    void CloseEverything(std::mt19937_64& rng) {
        for (int round = 0; round < 40; ++round) {
            scene->Seconds(0.3);
            if (scene->network->RewardedShowing()) {
                if (rng() % 2)
                    scene->Tap(scene->network->RewardedSkipObject());
                else
                    scene->Seconds(3.5);
                continue;
            }
            if (scene->network->InterstitialShowing()) {
                scene->Tap(scene->network->InterstitialCloseObject());
                continue;
            }
            if (wheel->IsVisible()) {
                if (wheel->CloseButton()->ActiveInHierarchy())
                    scene->Tap(*wheel->CloseButton());
                else
                    scene->Seconds(1.0);  // a spin turning
                continue;
            }
            if (!AnyWindowOpen() && !BackdropOn()) return;
            scene->Tap(Engine::Vec2{540.f, 140.f});  // the dim layer under an open window
        }
    }

    std::unique_ptr<TestSupport::GameFixture> scene;
    std::vector<DefaultNamespace::Window::BaseReopanableWindowView*> windows;
    DefaultNamespace::RouletteWindowView* wheel = nullptr;
    DefaultNamespace::SmoothieView* glass = nullptr;
    std::vector<Engine::Button*> targets;
    int presses = 0;
};

TEST_F(WindowTaps, AfterAnyTapsAndClosesTheGlassTakesTheNextTap) {
    constexpr int SCENES = 8;
    constexpr int SEQUENCES_PER_SCENE = 40;
    for (int s = 0; s < SCENES; ++s) {
        ASSERT_NO_FATAL_FAILURE(Open(1000 + s));
        std::mt19937_64 rng(77 + s);
        for (int q = 0; q < SEQUENCES_PER_SCENE; ++q) {
            SCOPED_TRACE("scene " + std::to_string(s) + ", sequence " + std::to_string(q));
            const int moves = 3 + static_cast<int>(rng() % 10);
            for (int m = 0; m < moves; ++m) RandomMove(rng);
            CloseEverything(rng);
            ASSERT_FALSE(AnyWindowOpen()) << "a window would not close";
            ASSERT_FALSE(BackdropOn()) << "the dim layer stayed with no window open";
            const int before = presses;
            scene->Tap(glass->Object());
            ASSERT_GT(presses, before) << "the tap on the glass did not reach the glass";
        }
    }
}

}  // namespace
