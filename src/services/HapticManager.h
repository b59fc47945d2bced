#pragma once
#include <memory>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "core/framework/Subscriptions.h"
#include "data/HapticConfig.h"
#include "data/UserData.h"
#include "data/interfaces/IHapticManager.h"
#include "platform/sdk/HapticDevice.h"

namespace DefaultNamespace {

// Plays the HapticConfig pattern of each vibrating event on the device, unless the player has
// switched vibration off.
class HapticManager : public IHapticManager {
  public:
    void Inject(Core::Injector& in);

    void Init() override;
    void Dispose() override;

    // Plays the pattern configured for `gameEvent`; nothing when vibration is off or the event has
    // no entry.
    void Vibrate(Data::GameEvent gameEvent);

    Core::EventDispatcher* Dispatcher = nullptr;

  private:
    void OnLevelComplete() { Vibrate(Data::GameEvent::LevelComplete); }
    void OnRightIngredientUpdate() { Vibrate(Data::GameEvent::RightIngredientUpdate); }
    void OnWrongIngredientClick() { Vibrate(Data::GameEvent::WrongIngredientUpdate); }
    void OnIngredientBought() { Vibrate(Data::GameEvent::IngredientBought); }
    void OnSectorReached() { Vibrate(Data::GameEvent::SectorReached); }
    void OnFillGlass() { Vibrate(Data::GameEvent::FillGlass); }
    void OnRouletteWon() { Vibrate(Data::GameEvent::RouletteWon); }
    void OnTabUnlock() { Vibrate(Data::GameEvent::TabUnlock); }
    void OnBlobDestroyedNotification() { Vibrate(Data::GameEvent::BlobDestroyedNotification); }

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::HapticConfig> hapticConfig_;
    std::shared_ptr<Sdk::HapticDevice> device_;
    // The vibrating events, listened to from Init until Dispose (or the end of the service).
    Core::Subscriptions subscriptions_;
};

}  // namespace DefaultNamespace
