/*
 * Turns the daily reward settings into a list of slots, translating reward names to enum values
 * through one table that is searched in both directions.
 */
#include "data/DailyRewardConfig.h"

#include <array>

#include "data/SettingsReader.h"

namespace Data {
namespace {
// A type without a row here gets "" from RewardTypeName and cannot be found by RewardTypeFromName.
constexpr std::array<std::pair<RewardType, std::string_view>, 5> kRewardNames = {{
    {RewardType::Glasses, "Glasses"},
    {RewardType::Backgrounds, "Backgrounds"},
    {RewardType::NoAds, "NoAds"},
    {RewardType::Coins, "Coins"},
    {RewardType::Hints, "Hints"},
}};
}  // namespace

std::string_view RewardTypeName(RewardType t) {
    for (const auto& [value, name] : kRewardNames)
        if (value == t) return name;
    return "";
}

std::optional<RewardType> RewardTypeFromName(std::string_view name) {
    for (const auto& [value, n] : kRewardNames)
        if (n == name) return value;
    return std::nullopt;
}

std::shared_ptr<DailyRewardConfig> DailyRewardConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<DailyRewardConfig> DailyRewardConfig::FromJson(const SettingsNode& root) {
    std::vector<DailyRewardSlot> slots;
    // Each element becomes its own slot, so a type listed twice stays as two slots with separate
    // counts.
    for (const SettingsNode& e : root["_slots"].Elements())
        slots.emplace_back(e["_rewardType"].Enum<Data::RewardType>(RewardTypeFromName, "RewardType"),
                           e["_count"].Int<std::uint16_t>());
    return std::make_shared<DailyRewardConfig>(std::move(slots));
}

}  // namespace Data
