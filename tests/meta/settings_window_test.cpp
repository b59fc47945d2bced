// The gear button and the settings window, played by taps on the game screen.
#include <gtest/gtest.h>

#include <string>

#include "data/LevelSettings.h"
#include "meta/SettingsViews.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;
using DefaultNamespace::SettingsWindowView;

// Plays the gear button and the settings window through taps and dispatched events in a full game
// scene, then checks the recorded events, the saved user data and what is visible. Open has to run
// first, because it builds the scene and sets the pointers that OpenSettings and the test bodies
// dereference. Both helpers use fatal assertions, which only return from the helper itself, so
// callers wrap them in ASSERT_NO_FATAL_FAILURE to end the test too.
class SettingsWindowTest : public ::testing::Test {
  protected:
    void Open() {
        // A later level of the run, seed 7, ads bought off (no interstitial covers the window).
        ASSERT_TRUE(scene.Open(TestSupport::GameSetup()
                                   .Seed(7)
                                   .RewardClaimed(false)
                                   .Ads(TestSupport::QuickAds())
                                   .Saved([](Data::UserData& u) { u.Ads = false; })));
        scene.Seconds(1.5);  // the level starts by itself and the panels come up
        window = scene.Find<SettingsWindowView>();
        gear = &scene.Object("GameRoot/SettingButton");
    }
    void OpenSettings() {
        scene.Tap(*gear);
        scene.Seconds(0.4);
        ASSERT_TRUE(window->IsVisible());
    }
    bool BackdropOn() { return scene.Object("GameRoot/Backdrop").ActiveSelf(); }

    TestSupport::GameFixture scene;
    // Null until Open succeeds: a failed ASSERT_TRUE there returns before this pointer and the
    // gear are set.
    SettingsWindowView* window = nullptr;
    Engine::GameObject* gear = nullptr;
};

struct SwitchCase {
    const char* name;
    bool sound;  // else the vibration switch
};

class SettingsSwitch : public SettingsWindowTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitch, TwoTapsFlipTheFlagTwiceAndSaveEachTime) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    const bool sound = GetParam().sound;
    DefaultNamespace::Toggle* toggle = sound ? window->SoundToggle() : window->HapticToggle();
    const GameEvent announced = sound ? GameEvent::SoundClick : GameEvent::HapticClick;
    // Takes the user data as an argument so that each check reads a fresh Saved(). No extra wait
    // follows the taps, so the flag has to be stored by the tap itself.
    auto flag = [&](const Data::UserData& u) { return sound ? u.Sound : u.Haptic; };
    ASSERT_TRUE(flag(*scene.Saved()));
    EXPECT_EQ(toggle->Status()->text, "ON");
    // The knob's place is measured, not hard-coded: off must lie to the left of it, and the second
    // tap must bring the knob back to it.
    const float onX = toggle->Round()->rect.anchoredPosition.x;
    // Only the sound run takes pictures, so the vibration run does not repeat the same shot names.
    if (sound) scene.Shot("settings_open");

    scene.Tap(toggle->Object());
    EXPECT_FALSE(flag(*scene.Saved()));
    EXPECT_EQ(toggle->Status()->text, "OFF");
    EXPECT_LT(toggle->Round()->rect.anchoredPosition.x, onX);
    EXPECT_EQ(scene.Events().Count(announced), 1);
    if (sound) scene.Shot("settings_sound_off");

    scene.Tap(toggle->Object());
    EXPECT_TRUE(flag(*scene.Saved()));
    EXPECT_EQ(toggle->Status()->text, "ON");
    EXPECT_FLOAT_EQ(toggle->Round()->rect.anchoredPosition.x, onX);
    EXPECT_EQ(scene.Events().Count(announced), 2);
    // The other switch's event must stay at zero, which catches two toggles wired to each other's
    // flag.
    EXPECT_EQ(scene.Events().Count(sound ? GameEvent::HapticClick : GameEvent::SoundClick), 0);
}

INSTANTIATE_TEST_SUITE_P(Switches, SettingsSwitch,
                         ::testing::Values(SwitchCase{"Sound", true}, SwitchCase{"Vibration", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, TheGearHidesWhileTheWindowIsOpenAndEachCloseBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const char* way : {"close button", "backdrop"}) {
        SCOPED_TRACE(way);
        // Both ways run in one scene, so the counts are reset to make each expected 1 belong to
        // this pass alone.
        scene.Events().Clear();
        ASSERT_NO_FATAL_FAILURE(OpenSettings());
        EXPECT_EQ(scene.Events().Count(GameEvent::Click), 1);
        EXPECT_EQ(scene.Events().Count(GameEvent::SettingClick), 1);
        EXPECT_TRUE(BackdropOn());
        // The hidden gear takes no tap.
        scene.Tap(*gear);
        EXPECT_EQ(scene.Events().Count(GameEvent::SettingClick), 1);
        // Converted to std::string because == on two const char pointers would compare addresses,
        // not text.
        if (std::string(way) == "backdrop")
            scene.Tap({540.f, 120.f});
        else
            scene.Tap(window->CloseButton()->Object());
        scene.Seconds(0.5);
        EXPECT_FALSE(window->IsVisible());
        EXPECT_EQ(scene.Events().Count(GameEvent::CloseSettingClick), 1);
        EXPECT_FALSE(BackdropOn());
    }
    // The gear opens the window again.
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
}

TEST_F(SettingsWindowTest, ABackActionWhileHiddenDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(Open());
    scene.Dispatcher().Dispatch<GameEvent::WindowBackClick>();
    scene.Seconds(0.5);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(scene.Events().Count(GameEvent::CloseSettingClick), 0);
    EXPECT_TRUE(gear->ActiveSelf());
}

TEST_F(SettingsWindowTest, TheEndOfTheLevelClosesTheWindowAndTheGearNoLongerOpensIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    scene.Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, 90));
    // Checked before any scene time passes: the window has to go during the dispatch, not after a
    // closing delay.
    EXPECT_FALSE(window->IsVisible());
    scene.Seconds(0.5);
    EXPECT_EQ(scene.Events().Count(GameEvent::CloseSettingClick), 1);
    EXPECT_TRUE(scene.Find<DefaultNamespace::SettingButtonView>()->IsVisible());
    // The complete window now covers the screen; the gear itself no longer reacts.
    scene.Find<DefaultNamespace::SettingButtonView>()->Click();
    // The one click counted here came from OpenSettings; a second would mean the gear still reacts
    // after the level's end.
    EXPECT_EQ(scene.Events().Count(GameEvent::SettingClick), 1);
}

TEST_F(SettingsWindowTest, TheWheelTakesTheGearAwayUntilItHasHidden) {
    ASSERT_NO_FATAL_FAILURE(Open());
    scene.Tap("GameRoot/RouletteButton");
    EXPECT_FALSE(gear->ActiveSelf());
    scene.Tap("GameRoot/RouletteWindow/Close");
    scene.Seconds(0.5);
    EXPECT_TRUE(gear->ActiveSelf());
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
}

}  // namespace
