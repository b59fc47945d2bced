#include "game/GameContext.h"

#include "data/AdsConfig.h"
#include "data/ColourAid.h"
#include "data/CrossPromotionConfig.h"
#include "data/DailyRewardConfig.h"
#include "data/HapticConfig.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/NotificationSettings.h"
#include "data/RouletteConfig.h"
#include "data/ShopSettings.h"
#include "data/SoundConfig.h"
#include "data/StoreConfig.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/IAnalyticsController.h"
#include "data/interfaces/IDailyRewardService.h"
#include "data/interfaces/INotificationController.h"
#include "data/interfaces/IReviewManager.h"
#include "game/GameFeatures.h"
#include "game/GameRoot.h"
#include "game/LevelStartCommand.h"
#include "game/NextLevelCommand.h"
#include "meta/HudViews.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/HapticDevice.h"

namespace DefaultNamespace {

using Data::GameEvent;

GameContext::GameContext(Engine::GameObject& root) : Core::Context(root) {}

void GameContext::MapBindings() {
    auto& in = GetInjector();
    auto& runtime = GetScene().GetRuntime();
    auto& assets = runtime.GetAssets();

    // What the level's code reaches of the engine and the device.
    in.BindReference(runtime);
    if (auto* device = runtime.GetService<Sdk::HapticDevice>())
        in.BindReference(*device);
    else
        in.BindValue<Sdk::HapticDevice>(std::make_shared<Sdk::RecordingHapticDevice>());

    // The saved state and the settings assets, in this order.
    in.BindValue(Data::UserData::Load(runtime.Prefs()));
    in.BindValue(std::make_shared<Data::ColourAid>(&runtime.Prefs()));
    in.BindValue(Data::VisualSettings::Load(assets));
    in.BindValue(Data::IngredientSettings::Load(assets));
    in.BindValue(Data::LevelSettings::Load(assets));
    in.BindValue(Data::MatchSettings::Load(assets));
    in.BindValue(Data::ShopSettings::Load(assets));
    in.BindValue(Data::SoundConfig::Load(assets));
    in.BindValue(Data::AdsConfig::Load(assets));
    in.BindValue(Data::HapticConfig::Load(assets));
    in.BindValue(Data::StoreConfig::Load(assets));
    in.BindValue(Data::DailyRewardConfig::Load(assets));
    in.BindValue(Data::NotificationSettings::Load(assets));
    in.BindValue(Data::RouletteConfig::Load(assets));
    in.BindValue(Data::CrossPromotionConfig::Load(assets));
    in.BindValue(Data::AttributionConfig::Load(assets));

    // Every feature's services (one per level, made on first demand) and views, in binding order.
    Core::FeatureRegistry features;
    RegisterGameFeatures(features);
    features.BindInto(*this);
    // The start screen waits for a tap only in the first scene of the run.
    in.BindValue(
        std::make_shared<FirstLevelOfRun>(FirstLevelOfRun{Commands::NextLevelCommand::IsFirstLevel}));

    // Events and their commands.
    MapCommand<Commands::LevelStartCommand>(GameEvent::LevelStart);
    MapCommand<Commands::NextLevelCommand>(GameEvent::NextLevel);
}

void GameContext::Launch() {
    // The reporting services listen from the level's first event on.
    GetInjector().Get<IAnalyticsController>();
    GetInjector().Get<INotificationController>();
    GetInjector().Get<IReviewManager>();
    GetInjector().Get<IDailyRewardService>()->Apply();
    Dispatcher().Dispatch<GameEvent::LevelStart>();
    // The level start has filled the carousel and the tabs and queued the goal's mash frames: what
    // the level shows soon is decoded ahead of those, what it shows at its end after them, and
    // kept ready through the level (its uploads from the last level's end are let go meanwhile).
    if (const auto* root = ContextView().GetComponent<GameRoot>()) {
        auto& pictures = GetScene().GetRuntime().Pictures();
        for (const Engine::GameObject* object : root->ShownSoon()) pictures.PrefetchPictures(*object, true);
        pictures.KeepReady(root->ShownLater());
    }
}

}  // namespace DefaultNamespace
