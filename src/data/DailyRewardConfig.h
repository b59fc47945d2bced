#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

enum class RewardType : std::int32_t { Glasses = 0, Backgrounds = 1, NoAds = 2, Coins = 3, Hints = 4 };

std::string_view RewardTypeName(RewardType t);  // "" when not a member
std::optional<RewardType> RewardTypeFromName(std::string_view name);

// One row of the daily reward: what is granted and how much per whole day.
class DailyRewardSlot {
  public:
    DailyRewardSlot() = default;
    DailyRewardSlot(Data::RewardType type, std::uint16_t count) : type_(type), count_(count) {}

    Data::RewardType RewardType() const { return type_; }
    std::uint16_t Count() const { return count_; }

  private:
    Data::RewardType type_ = Data::RewardType::Coins;
    std::uint16_t count_ = 0;
};

class DailyRewardConfig {
  public:
    static constexpr std::string_view NAME = "DailyRewardConfig";

    DailyRewardConfig() = default;
    explicit DailyRewardConfig(std::vector<DailyRewardSlot> slots) : slots_(std::move(slots)) {}

    // Reads settings/DailyRewardConfig.json; throws SettingsError on a missing or malformed file.
    static std::shared_ptr<DailyRewardConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<DailyRewardConfig> FromJson(const SettingsNode& root);

    // In authored order.
    const std::vector<DailyRewardSlot>& Slots() const { return slots_; }

  private:
    std::vector<DailyRewardSlot> slots_;
};

}  // namespace Data
