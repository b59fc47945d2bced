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
    Dispatcher->AddListener<GameEvent::LevelComplete>(this, &HapticManager::OnLevelComplete);
    Dispatcher->AddListener<GameEvent::RightIngredientUpdate>(this, &HapticManager::OnRightIngredientUpdate);
    Dispatcher->AddListener<GameEvent::WrongIngredientUpdate>(this, &HapticManager::OnWrongIngredientClick);
    Dispatcher->AddListener<GameEvent::IngredientBought>(this, &HapticManager::OnIngredientBought);
    Dispatcher->AddListener<GameEvent::SectorReached>(this, &HapticManager::OnSectorReached);
    Dispatcher->AddListener<GameEvent::FillGlass>(this, &HapticManager::OnFillGlass);
    Dispatcher->AddListener<GameEvent::RouletteWon>(this, &HapticManager::OnRouletteWon);
    Dispatcher->AddListener<GameEvent::TabUnlock>(this, &HapticManager::OnTabUnlock);
    Dispatcher->AddListener<GameEvent::BlobDestroyedNotification>(
        this, &HapticManager::OnBlobDestroyedNotification);
}

void HapticManager::Dispose() {
    if (!Dispatcher) return;
    Dispatcher->RemoveListener<GameEvent::LevelComplete>(this, &HapticManager::OnLevelComplete);
    Dispatcher->RemoveListener<GameEvent::RightIngredientUpdate>(this,
                                                                 &HapticManager::OnRightIngredientUpdate);
    Dispatcher->RemoveListener<GameEvent::WrongIngredientUpdate>(this,
                                                                 &HapticManager::OnWrongIngredientClick);
    Dispatcher->RemoveListener<GameEvent::IngredientBought>(this, &HapticManager::OnIngredientBought);
    Dispatcher->RemoveListener<GameEvent::SectorReached>(this, &HapticManager::OnSectorReached);
    Dispatcher->RemoveListener<GameEvent::FillGlass>(this, &HapticManager::OnFillGlass);
    Dispatcher->RemoveListener<GameEvent::RouletteWon>(this, &HapticManager::OnRouletteWon);
    Dispatcher->RemoveListener<GameEvent::TabUnlock>(this, &HapticManager::OnTabUnlock);
    Dispatcher->RemoveListener<GameEvent::BlobDestroyedNotification>(
        this, &HapticManager::OnBlobDestroyedNotification);
}

void HapticManager::Vibrate(GameEvent gameEvent) {
    if (!userData_->Haptic) return;
    const std::optional<Data::HapticType> type = (*hapticConfig_)[gameEvent];
    if (!type) return;
    // The device falls back to a plain vibration where it has no haptic hardware.
    device_->Play(*type);
    Engine::Log::Info("Vibrate" + std::string(Sdk::HapticPatternName(*type)));
}

}  // namespace DefaultNamespace
