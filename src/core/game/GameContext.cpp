#include "core/game/GameContext.h"

#include "blending/GoalView.h"
#include "blending/ProgressView.h"
#include "blending/SmoothieGoalController.h"
#include "blending/SmoothieView.h"
#include "core/game/LevelStartCommand.h"
#include "core/game/NextLevelCommand.h"
#include "core/window/WindowView.h"
#include "data/AdsConfig.h"
#include "data/DailyRewardConfig.h"
#include "data/GoalTextureStorage.h"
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
#include "meta/DailyRewardService.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/HapticDevice.h"
#include "selection/TutorialController.h"
#include "services/AdsView.h"
#include "services/HapticManager.h"
#include "services/RVController.h"
#include "services/SoundSource.h"

namespace DefaultNamespace {

using Data::GameEvent;

GameContext::GameContext(Engine::GameObject& root) : Core::Context(root) {}
GameContext::GameContext(Engine::GameObject& root, unsigned /*flags*/) : Core::Context(root) {}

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

    // Services: one per level, made on first demand.
    in.BindSingleton<ISmoothieGoalController, SmoothieGoalController>();
    in.BindSingleton<ITutorialController, TutorialController>();
    in.BindSingleton<IHapticManager, HapticManager>();
    in.BindSingleton<RV::IRVController, RV::RVController>(&RV::RVController::Init);
    in.BindSingleton<IDailyRewardService, DailyRewardService>();
    in.BindSingleton<Data::GoalTextureStorage>();

    // Views and their mediators.
    MapView<SmoothieView, SmoothieMediator>();
    MapView<ProgressView, ProgressMediator>();
    MapView<GoalView, GoalMediator>();
    MapView<Window::WindowView, Window::WindowMediator>();
    MapView<Ads::AdsView, Ads::AdsMediator>();
    MapView<Sounds::SoundSource, Sounds::SoundMediator>();

    // Events and their commands.
    MapCommand<Commands::LevelStartCommand>(GameEvent::LevelStart);
    MapCommand<Commands::NextLevelCommand>(GameEvent::NextLevel);
}

void GameContext::Launch() {
    GetInjector().Get<IDailyRewardService>()->Apply();
    Dispatcher().Dispatch(GameEvent::LevelStart);
}

}  // namespace DefaultNamespace
