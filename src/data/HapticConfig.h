#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/events/GameEvent.h"
#include "platform/engine/Assets.h"
#include "platform/sdk/HapticDevice.h"

namespace Data {

class SettingsNode;

// The device's haptic patterns, as the vibration table names them.
using HapticType = Sdk::HapticPattern;

std::optional<HapticType> HapticTypeFromName(std::string_view name);

// Vibration patterns by game event.
class HapticConfig {
  public:
    static constexpr std::string_view NAME = "HapticConfig";

    class Haptic {
      public:
        Haptic() = default;
        Haptic(Data::GameEvent gameEvent, Data::HapticType hapticType)
            : gameEvent_(gameEvent), hapticType_(hapticType) {}
        Data::GameEvent GameEvent() const { return gameEvent_; }
        Data::HapticType HapticType() const { return hapticType_; }

      private:
        Data::GameEvent gameEvent_ = Data::GameEvent::Click;
        Data::HapticType hapticType_ = Data::HapticType::None;
    };

    HapticConfig() = default;
    explicit HapticConfig(std::vector<Haptic> haptics) : haptics_(std::move(haptics)) {}

    // Reads settings/HapticConfig.json; events are stored by number, patterns by name. Throws
    // SettingsError on a missing or malformed file.
    static std::shared_ptr<HapticConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<HapticConfig> FromJson(const SettingsNode& root);

    const std::vector<Haptic>& Haptics() const { return haptics_; }

    // The pattern of the first entry for this event; nullopt when none.
    std::optional<Data::HapticType> operator[](Data::GameEvent gameEvent) const;

  private:
    std::vector<Haptic> haptics_;
};

}  // namespace Data
