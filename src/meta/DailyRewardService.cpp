#include "meta/DailyRewardService.h"

#include <cstdint>
#include <string>

#include "data/FileTime.h"
#include "platform/engine/Log.h"

namespace DefaultNamespace {

using Data::GameEvent;
using Data::RewardType;

namespace {

// Count x days as the 16-bit amount that is added; a product beyond 65,535 stops there.
std::uint16_t DailyAmount(std::uint16_t count, std::int64_t days) {
    if (days <= 0) return 0;
    const std::uint64_t product = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(days);
    return product > 0xFFFFu ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(product);
}

}  // namespace

void DailyRewardService::Apply() {
    const Data::DateTime now = Data::UtcNow();
    // A clock that was never set (missing from the saved text, or 0) is a first day.
    const bool noClock = userData->DailyRewardClaimCollect <= 0;
    const std::int64_t days = noClock ? 1 : Data::WholeDaysBetween(userData->DailyRewardClaimDateTime(), now);
    Engine::Log::Info("Days:" + std::to_string(days));
    // The device clock lies before the last grant: nothing is paid. Within a day the claim clock
    // stays, so setting the clock back and then right again pays no day twice; a claim more than
    // a day ahead (a clock once set far forward) restarts at now, or it would hold the reward off
    // until that date.
    const bool clockBehind = !noClock && now < userData->DailyRewardClaimDateTime();
    const bool farAhead = clockBehind && days <= -1;
    if (farAhead)
        Engine::Log::Info("The last daily reward lies more than a day ahead: its clock restarts now");
    else if (clockBehind)
        Engine::Log::Info("The device clock is behind the last daily reward: nothing granted");

    for (const Data::DailyRewardSlot& slot : config->Slots()) {
        switch (slot.RewardType()) {
            case RewardType::NoAds:
                Dispatcher->Dispatch<GameEvent::AdsDisabled>();
                break;
            case RewardType::Hints:
                if (days < 0) break;
                userData->AddHints(DailyAmount(slot.Count(), days));
                Dispatcher->Dispatch<GameEvent::HintUpdate>();
                break;
            case RewardType::Coins:
                if (days < 0) break;
                userData->AddCoins(DailyAmount(slot.Count(), days));
                Dispatcher->Dispatch<GameEvent::UpdateCoins>();
                break;
            case RewardType::Glasses:
            case RewardType::Backgrounds:
                break;
        }
    }

    if (!clockBehind || farAhead) userData->SetDailyRewardClaimDateTime(Data::UtcNow());
    userData->Save();
}

}  // namespace DefaultNamespace
