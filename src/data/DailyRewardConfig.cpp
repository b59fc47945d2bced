/*
 * Builds the daily reward table from its settings file and converts reward types to and from their
 * names. Load opens the file and passes it to FromJson, which resolves the type of each row
 * through RewardTypeFromName.
 */
#include "data/DailyRewardConfig.h"

#include <array>

#include "data/SettingsReader.h"
#include "platform/engine/EnumNames.h"

namespace Data {
namespace {
// Both name functions read this one table, so a new RewardType needs a row here before a settings
// file can name it.
constexpr auto kRewardNames = Engine::MakeEnumNames<RewardType>({
    {RewardType::Glasses, "Glasses"},
    {RewardType::Backgrounds, "Backgrounds"},
    {RewardType::NoAds, "NoAds"},
    {RewardType::Coins, "Coins"},
    {RewardType::Hints, "Hints"},
});
}  // namespace

std::string_view RewardTypeName(RewardType t) {
    return kRewardNames.Name(t);
}

std::optional<RewardType> RewardTypeFromName(std::string_view name) {
    return kRewardNames.FromName(name);
}

std::shared_ptr<DailyRewardConfig> DailyRewardConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<DailyRewardConfig> DailyRewardConfig::FromJson(const SettingsNode& root) {
    std::vector<DailyRewardSlot> slots;
    for (const SettingsNode& e : root["_slots"].Elements())
        slots.emplace_back(e["_rewardType"].Enum<Data::RewardType>(RewardTypeFromName, "RewardType"),
                           e["_count"].Int<std::uint16_t>());
    return std::make_shared<DailyRewardConfig>(std::move(slots));
}

}  // namespace Data
