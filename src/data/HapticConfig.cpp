/*
 * Loads the table that pairs game events with vibration patterns and looks patterns up in it.
 * FromJson turns each stored event number into a GameEvent before the pair is added.
 */
#include "data/HapticConfig.h"

#include "data/SettingsReader.h"

namespace Data {

std::optional<HapticType> HapticTypeFromName(std::string_view name) {
    return Sdk::HapticPatternFromName(name);
}

std::shared_ptr<HapticConfig> HapticConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<HapticConfig> HapticConfig::FromJson(const SettingsNode& root) {
    std::vector<Haptic> haptics;
    for (const SettingsNode& e : root["_haptics"].Elements()) {
        const SettingsNode eventNode = e["_gameEvent"];
        const std::int64_t value = eventNode.Int<std::int32_t>();
        const auto gameEvent = GameEventFromInt(value);
        // Fail has to leave by throwing, because the next statement dereferences gameEvent.
        if (!gameEvent) eventNode.Fail("unknown GameEvent value " + std::to_string(value));
        haptics.emplace_back(*gameEvent,
                             e["_hapticType"].Enum<Data::HapticType>(HapticTypeFromName, "HapticType"));
    }
    return std::make_shared<HapticConfig>(std::move(haptics));
}

std::optional<Data::HapticType> HapticConfig::operator[](Data::GameEvent gameEvent) const {
    // Loading does not refuse a repeated event, so the scan runs in file order and a later entry
    // for the same event is not reached.
    for (const Haptic& h : haptics_)
        if (h.GameEvent() == gameEvent) return h.HapticType();
    return std::nullopt;
}

}  // namespace Data
