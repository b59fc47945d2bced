#include "data/HapticConfig.h"

#include <array>

#include "data/SettingsReader.h"

namespace Data {
namespace {
constexpr std::array<std::pair<HapticType, std::string_view>, 8> kHapticNames = {{
    {HapticType::Selection, "Selection"},
    {HapticType::Success, "Success"},
    {HapticType::Warning, "Warning"},
    {HapticType::Failure, "Failure"},
    {HapticType::LightImpact, "LightImpact"},
    {HapticType::MediumImpact, "MediumImpact"},
    {HapticType::HeavyImpact, "HeavyImpact"},
    {HapticType::None, "None"},
}};
}  // namespace

std::string_view HapticTypeName(HapticType t) {
    for (const auto& [value, name] : kHapticNames)
        if (value == t) return name;
    return "";
}

std::optional<HapticType> HapticTypeFromName(std::string_view name) {
    for (const auto& [value, n] : kHapticNames)
        if (n == name) return value;
    return std::nullopt;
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
        if (!gameEvent) eventNode.Fail("unknown GameEvent value " + std::to_string(value));
        haptics.emplace_back(*gameEvent,
                             e["_hapticType"].Enum<Data::HapticType>(HapticTypeFromName, "HapticType"));
    }
    return std::make_shared<HapticConfig>(std::move(haptics));
}

std::optional<Data::HapticType> HapticConfig::operator[](Data::GameEvent gameEvent) const {
    for (const Haptic& h : haptics_)
        if (h.GameEvent() == gameEvent) return h.HapticType();
    return std::nullopt;
}

}  // namespace Data
