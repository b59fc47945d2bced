/*
 * Checks which vibration pattern each game event plays on the device and which line it logs. The
 * fixture fills the pattern table, binds the rules world to an injector and takes the manager from
 * it; the tests then dispatch events and compare the device's record with the expected patterns.
 * Events have an effect only after Init has attached the listeners, and no longer once Dispose or
 * the end of the injector has removed them. The last test follows the same path with the table
 * from the assets folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/HapticConfig.h"
#include "data/SettingsReader.h"
#include "services/HapticManager.h"
#include "support/BuildPaths.h"
#include "support/EventSamples.h"
#include "support/RulesWorld.h"

using Data::GameEvent;
using Data::HapticType;
using Sdk::HapticPattern;
using TestSupport::LogLines;
using TestSupport::RulesWorld;

namespace {

// The nine events the service vibrates for.
const std::vector<GameEvent> kVibrating = {
    GameEvent::LevelComplete,
    GameEvent::RightIngredientUpdate,
    GameEvent::WrongIngredientUpdate,
    GameEvent::IngredientBought,
    GameEvent::SectorReached,
    GameEvent::FillGlass,
    GameEvent::RouletteWon,
    GameEvent::TabUnlock,
    GameEvent::BlobDestroyedNotification,
};

class HapticTest : public ::testing::Test {
  protected:
    // The manager is created but not initialised, so each test decides when listening begins.
    void SetUp() override {
        // Every vibrating event but TabUnlock has an entry; FillGlass is listed twice; Click is
        // listed although the service does not listen to it.
        *world.haptics = Data::HapticConfig({
            {GameEvent::LevelComplete, HapticType::Success},
            {GameEvent::RightIngredientUpdate, HapticType::Selection},
            {GameEvent::WrongIngredientUpdate, HapticType::Failure},
            {GameEvent::IngredientBought, HapticType::MediumImpact},
            {GameEvent::SectorReached, HapticType::LightImpact},
            {GameEvent::FillGlass, HapticType::HeavyImpact},
            {GameEvent::FillGlass, HapticType::Warning},
            {GameEvent::RouletteWon, HapticType::None},
            {GameEvent::BlobDestroyedNotification, HapticType::Warning},
            {GameEvent::Click, HapticType::HeavyImpact},
        });
        world.Bind(injector);
        manager = injector.Get<DefaultNamespace::IHapticManager>();
    }
    // The order of kVibrating is also the order of the expected patterns. Click comes last and
    // should add nothing, as its table entry alone does not make the service listen.
    void DispatchAll() {
        for (GameEvent e : kVibrating) TestSupport::DispatchWithSample(dispatcher, e);
        dispatcher.Dispatch<GameEvent::Click>();
    }

    LogLines log;
    RulesWorld world;
    Core::EventDispatcher dispatcher;
    // Takes the dispatcher, so it has to be declared after it.
    Core::Injector injector{dispatcher};
    std::shared_ptr<DefaultNamespace::IHapticManager> manager;
};

TEST_F(HapticTest, EachEventPlaysTheFirstConfiguredPattern) {
    manager->Init();
    DispatchAll();
    // Nine events give eight patterns. TabUnlock has no entry and is silent, and FillGlass plays
    // its first entry, HeavyImpact, not Warning. An entry of None is not the same as no entry: it
    // still reaches the device and is logged.
    const std::vector<HapticPattern> expected = {
        HapticPattern::Success,      HapticPattern::Selection,   HapticPattern::Failure,
        HapticPattern::MediumImpact, HapticPattern::LightImpact, HapticPattern::HeavyImpact,
        HapticPattern::None,         HapticPattern::Warning,
    };
    EXPECT_EQ(world.device->Played(), expected);
    EXPECT_EQ(log.infos, (std::vector<std::string>{"VibrateSuccess", "VibrateSelection", "VibrateFailure",
                                                   "VibrateMediumImpact", "VibrateLightImpact",
                                                   "VibrateHeavyImpact", "VibrateNone", "VibrateWarning"}));
}

TEST_F(HapticTest, PayloadsAreIgnored) {
    manager->Init();
    // The event alone chooses the pattern; neither the result of the level nor the kind of fruit
    // changes it.
    dispatcher.Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, 80));
    dispatcher.Dispatch<GameEvent::RightIngredientUpdate>(Data::IngredientType::Apple);
    dispatcher.Dispatch<GameEvent::IngredientBought>(Data::IngredientType::Mango);
    EXPECT_EQ(world.device->Played(),
              (std::vector<HapticPattern>{HapticPattern::Success, HapticPattern::Selection,
                                          HapticPattern::MediumImpact}));
}

TEST_F(HapticTest, SwitchedOffVibrationIsReadAtEveryEvent) {
    manager->Init();
    // Switched off after Init, so a value remembered at Init would still let the device vibrate.
    world.userData->Haptic = false;
    DispatchAll();
    EXPECT_TRUE(world.device->Played().empty());
    EXPECT_TRUE(log.infos.empty());

    // Flips the setting back on. Only the next event plays: those dispatched while it was off are
    // not made up for.
    world.userData->SwitchHaptic();
    dispatcher.Dispatch<GameEvent::SectorReached>();
    EXPECT_EQ(world.device->Played(), (std::vector<HapticPattern>{HapticPattern::LightImpact}));
    EXPECT_EQ(log.infos, (std::vector<std::string>{"VibrateLightImpact"}));
}

TEST_F(HapticTest, ListensOnlyBetweenInitAndDispose) {
    DispatchAll();
    EXPECT_TRUE(world.device->Played().empty());  // not yet initialised
    manager->Init();
    manager->Init();  // a second Init does not double the vibrations
    dispatcher.Dispatch<GameEvent::FillGlass>();
    EXPECT_EQ(world.device->Played().size(), 1u);
    manager->Dispose();
    DispatchAll();
    EXPECT_EQ(world.device->Played().size(), 1u);
    // Silence alone could also come from a flag inside the service; a listener count of zero shows
    // that it has really detached.
    for (GameEvent e : kVibrating) EXPECT_EQ(dispatcher.ListenerCount(e), 0u) << Data::GameEventName(e);
}

TEST_F(HapticTest, ContextEndDisposesTheService) {
    manager->Init();
    // The test still holds the manager, so the silence that follows comes from its disposal and
    // not from its destruction.
    injector.DisposeAll();
    DispatchAll();
    EXPECT_TRUE(world.device->Played().empty());
}

TEST(HapticConfigAsset, AuthoredTableDrivesTheService) {
    const std::string file = std::string(BLENDORA_SOURCE_DIR) + "/assets/settings/HapticConfig.json";
    RulesWorld world;
    *world.haptics = *Data::HapticConfig::FromJson(Data::SettingsNode::OpenFile(file));
    Core::EventDispatcher dispatcher;
    Core::Injector injector{dispatcher};
    world.Bind(injector);
    LogLines log;
    injector.Get<DefaultNamespace::IHapticManager>()->Init();
    std::vector<HapticPattern> expected;
    for (GameEvent e : kVibrating) {
        // The expectation is derived from the table, so editing the asset needs no change here.
        // The cast relies on both enums using the same numbers for the same patterns.
        if (auto type = (*world.haptics)[e]) expected.push_back(static_cast<HapticPattern>(*type));
        TestSupport::DispatchWithSample(dispatcher, e);
    }
    // With an empty table both lists would be empty and the comparison would pass without a single
    // vibration.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(world.device->Played(), expected);
    EXPECT_EQ(log.infos.size(), expected.size());
}

}  // namespace
