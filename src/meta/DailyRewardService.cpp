#include "meta/DailyRewardService.h"

#include <cstdint>
#include <string>

#include "data/FileTime.h"
#include "platform/engine/Log.h"

namespace DefaultNamespace {

using Data::GameEvent;
using Data::RewardType;

namespace {

// Count x days as the 16-bit amount that is added (the low 16 bits of the product).
std::uint16_t DailyAmount(std::uint16_t count, std::int64_t days) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(days));
}

}  // namespace

void DailyRewardService::Apply() {
    const std::int64_t days = Data::WholeDaysBetween(userData->DailyRewardClaimDateTime(), Data::UtcNow());
    Engine::Log::Info("Days:" + std::to_string(days));
    const bool clockBehind = days < 0;
    if (clockBehind) Engine::Log::Info("The device clock is behind the last daily reward: nothing granted");

    for (const Data::DailyRewardSlot& slot : config->Slots()) {
        switch (slot.RewardType()) {
            case RewardType::NoAds:
                Dispatcher->Dispatch<GameEvent::AdsDisabled>();
                break;
            case RewardType::Hints:
                if (clockBehind) break;
                userData->AddHints(DailyAmount(slot.Count(), days));
                Dispatcher->Dispatch<GameEvent::HintUpdate>();
                break;
            case RewardType::Coins:
                if (clockBehind) break;
                userData->AddCoins(DailyAmount(slot.Count(), days));
                Dispatcher->Dispatch<GameEvent::UpdateCoins>();
                break;
            case RewardType::Glasses:
            case RewardType::Backgrounds:
                break;
        }
    }

    userData->SetDailyRewardClaimDateTime(Data::UtcNow());
    userData->Save();
}

}  // namespace DefaultNamespace
