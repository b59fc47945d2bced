/*
 * Turns game events into device vibrations. Inject must run before Init, which subscribes one
 * small handler per event; each handler passes its own event to Vibrate, where the player's
 * setting and the configured pattern decide whether anything plays. Dispose ends the
 * subscriptions.
 */
#include "services/HapticManager.h"

#include <string>

#include "platform/engine/Log.h"

namespace DefaultNamespace {

using Data::GameEvent;

void HapticManager::Inject(Core::Injector& in) {
    Dispatcher = &in.Dispatcher();
    userData_ = in.Get<Data::UserData>();
    hapticConfig_ = in.Get<Data::HapticConfig>();
    device_ = in.Get<Sdk::HapticDevice>();
}

void HapticManager::Init() {
    // Dropping earlier subscriptions first means a repeated Init does not make one event vibrate
    // twice.
    subscriptions_.Clear();
    // A new vibrating event needs a handler and a Listen here as well as its entry in
    // HapticConfig.
    subscriptions_.Listen<GameEvent::LevelComplete>(*Dispatcher, this, &HapticManager::OnLevelComplete)
        .Listen<GameEvent::RightIngredientUpdate>(*Dispatcher, this, &HapticManager::OnRightIngredientUpdate)
        .Listen<GameEvent::WrongIngredientUpdate>(*Dispatcher, this, &HapticManager::OnWrongIngredientClick)
        .Listen<GameEvent::IngredientBought>(*Dispatcher, this, &HapticManager::OnIngredientBought)
        .Listen<GameEvent::SectorReached>(*Dispatcher, this, &HapticManager::OnSectorReached)
        .Listen<GameEvent::FillGlass>(*Dispatcher, this, &HapticManager::OnFillGlass)
        .Listen<GameEvent::RouletteWon>(*Dispatcher, this, &HapticManager::OnRouletteWon)
        .Listen<GameEvent::TabUnlock>(*Dispatcher, this, &HapticManager::OnTabUnlock)
        .Listen<GameEvent::BlobDestroyedNotification>(*Dispatcher, this,
                                                      &HapticManager::OnBlobDestroyedNotification);
}

void HapticManager::Dispose() {
    subscriptions_.Clear();
}

void HapticManager::Vibrate(GameEvent gameEvent) {
    // Read at each event, so switching vibration on or off takes effect from the next one without
    // subscribing again.
    if (!userData_->Haptic) return;
    const std::optional<Data::HapticType> type = (*hapticConfig_)[gameEvent];
    if (!type) return;
    // The device falls back to a plain vibration where it has no haptic hardware.
    device_->Play(*type);
    Engine::Log::Info("Vibrate" + std::string(Sdk::HapticPatternName(*type)));
}

}  // namespace DefaultNamespace
