/*
 * Wires one level together: it binds what the level's code can ask the injector for, pairs views
 * with mediators, ties two events to commands and then starts the level. Saved state and settings
 * are loaded while MapBindings runs, whereas a service is only recorded there and made when
 * something first asks for it. Launch asks for services by interface, so the bindings must be in
 * place before it is called. It ends by dispatching LevelStart, the event mapped to
 * LevelStartCommand.
 */
#include "core/game/GameContext.h"

#include "blending/GoalView.h"
#include "blending/ProgressView.h"
#include "blending/SmoothieGoalController.h"
#include "blending/SmoothieView.h"
#include "core/game/LevelStartCommand.h"
#include "core/game/NextLevelCommand.h"
#include "core/window/WindowView.h"
#include "data/AdsConfig.h"
#include "data/CrossPromotionConfig.h"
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
#include "services/AnalyticsController.h"
#include "services/HapticManager.h"
#include "services/Logger.h"
#include "services/NotificationController.h"
#include "services/ReviewManager.h"
#include "services/VideoWindowView.h"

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
    // Both branches leave a HapticDevice bound, so code that asks for one gets it without testing
    // for a platform that has none. A device found in the runtime is only referenced and must
    // outlive this context; the recording one is owned by the injector.
    if (auto* device = runtime.GetService<Sdk::HapticDevice>())
        in.BindReference(*device);
    else
        in.BindValue<Sdk::HapticDevice>(std::make_shared<Sdk::RecordingHapticDevice>());

    // The saved state and the settings assets, in this order.
    in.BindValue(Data::UserData::Load(runtime.Prefs()));
    // The type of the pointer that Load returns becomes the lookup key, so Get has to name that
    // same class. If a Load throws, MapBindings is left at once and nothing below that line is
    // bound.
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

    // Services: one per level, made on first demand.
    in.BindSingleton<ISmoothieGoalController, SmoothieGoalController>();
    // The interface is the key here: Get<ITutorialController>() finds this binding, while
    // Get<TutorialController>() is not served by it.
    in.BindSingleton<ITutorialController, TutorialController>();
    in.BindSingleton<IHapticManager, HapticManager>();
    in.BindSingleton<IDailyRewardService, DailyRewardService>();
    in.BindSingleton<Data::GoalTextureStorage>();
    // Init runs after injection but before Get returns, while the binding is still marked as being
    // created. Asking for IAnalyticsController from inside Init, directly or through another
    // service, would therefore throw a circular dependency error.
    in.BindSingleton<IAnalyticsController, AnalyticsController>(&AnalyticsController::Init);
    in.BindSingleton<INotificationController, NotificationController>(&NotificationController::Init);
    in.BindSingleton<IReviewManager, ReviewManager>(&ReviewManager::Init);
    in.BindSingleton<ILogger, Logger>();

    // Views and their mediators.
    MapView<SmoothieView, SmoothieMediator>();
    MapView<ProgressView, ProgressMediator>();
    MapView<GoalView, GoalMediator>();
    MapView<Window::WindowView, Window::WindowMediator>();
    MapView<Window::Video::VideoWindowView, Window::Video::VideoWindowMediator>();

    // Events and their commands.
    MapCommand<Commands::LevelStartCommand>(GameEvent::LevelStart);
    MapCommand<Commands::NextLevelCommand>(GameEvent::NextLevel);
}

void GameContext::Launch() {
    // The reporting services listen from the level's first event on.
    GetInjector().Get<IAnalyticsController>();
    // The result is dropped because the call is made for its effect: the first Get builds the
    // service, injects it and runs Init, and the injector keeps it alive. The order also counts at
    // the end of the level, since disposal hooks run newest first.
    GetInjector().Get<INotificationController>();
    GetInjector().Get<IReviewManager>();
    // Apply finishes before LevelStart goes out, so the level's first event already finds its
    // result in place.
    GetInjector().Get<IDailyRewardService>()->Apply();
    Dispatcher().Dispatch(GameEvent::LevelStart);
}

}  // namespace DefaultNamespace
