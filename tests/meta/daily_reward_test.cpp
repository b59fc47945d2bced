#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "data/DailyRewardConfig.h"
#include "data/FileTime.h"
#include "data/UserData.h"
#include "meta/DailyRewardService.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

using Data::DailyRewardSlot;
using Data::GameEvent;
using Data::RewardType;
using namespace std::chrono;

namespace {

// A level's worth of the real pieces: store, saved state, config, dispatcher and injector.
class DailyRewardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view line) {
            if (level == Engine::LogLevel::Info) infos.emplace_back(line);
        });
        store = Storage::PreferenceStore::Open(dir.Path());
        ASSERT_NE(store, nullptr);
        observer = dispatcher.AddObserver([this](const Core::EventRecord& r) { events.push_back(r.type); });
    }
    // Both callbacks capture the fixture, and the log is global, so a sink left registered would
    // write into a destroyed vector during a later test.
    void TearDown() override {
        dispatcher.RemoveObserver(observer);
        Engine::Log::RemoveSink(sink);
        Engine::Log::SetEcho(true);
    }

    // Runs the service as the context does at a scene start.
    void Apply(std::vector<DailyRewardSlot> slots) {
        // A new injector for each call gives the service this call's slots and user data instead
        // of an instance built earlier. The test must have set userData by now; the dispatcher
        // stays the same, so the observer keeps hearing events.
        injector = std::make_unique<Core::Injector>(dispatcher);
        injector->BindValue(userData);
        injector->BindValue(std::make_shared<Data::DailyRewardConfig>(std::move(slots)));
        injector
            ->BindSingleton<DefaultNamespace::IDailyRewardService, DefaultNamespace::DailyRewardService>();
        // The two readings bracket the run: a claim restarted by the service must lie between
        // them, which checks the real clock without a tolerance.
        before = Data::UtcNow();
        injector->Get<DefaultNamespace::IDailyRewardService>()->Apply();
        after = Data::UtcNow();
    }
    // A negative span puts the last claim in the future, as if the device clock had been set back
    // since.
    void LastClaimAgo(Data::FileTimeTicks ago) {
        userData->SetDailyRewardClaimDateTime(Data::UtcNow() - ago);
    }
    size_t Count(GameEvent e) const {
        return static_cast<size_t>(std::count(events.begin(), events.end(), e));
    }
    // Holds only after an Apply that restarted the claim. Reading a second copy from the store
    // shows that the new state was written, not just changed in memory.
    void ExpectClockRestartedAndSaved() {
        EXPECT_GE(userData->DailyRewardClaimDateTime(), before);
        EXPECT_LE(userData->DailyRewardClaimDateTime(), after);
        auto saved = Data::UserData::Load(*store);
        EXPECT_EQ(saved->DailyRewardClaimCollect, userData->DailyRewardClaimCollect);
        EXPECT_EQ(saved->Coins, userData->Coins);
        EXPECT_EQ(saved->Hints, userData->Hints);
    }

    // Members are destroyed in reverse order: the injector goes before the dispatcher it refers
    // to, and the store before its folder.
    TestSupport::TempDir dir;
    std::unique_ptr<Storage::PreferenceStore> store;
    Core::EventDispatcher dispatcher;
    std::unique_ptr<Core::Injector> injector;
    std::shared_ptr<Data::UserData> userData;
    std::vector<GameEvent> events;
    std::vector<std::string> infos;
    Data::DateTime before, after;
    int sink = 0;
    int observer = 0;
};

// The order of the slots matters, because the tests expect the events in that same order.
const std::vector<DailyRewardSlot> COINS_AND_HINTS = {{RewardType::Coins, 100}, {RewardType::Hints, 1}};

TEST_F(DailyRewardTest, FirstStartPaysOneDay) {
    userData = Data::UserData::Load(*store);
    Apply(COINS_AND_HINTS);
    EXPECT_EQ(userData->Coins, 100u);
    // A new user starts with 5 hints and no coins, so one day's reward gives 6 and 100.
    EXPECT_EQ(userData->Hints, 6);
    EXPECT_EQ(infos, std::vector<std::string>{"Days:1"});
    EXPECT_EQ(events, (std::vector<GameEvent>{GameEvent::UpdateCoins, GameEvent::HintUpdate}));
    ExpectClockRestartedAndSaved();
}

TEST_F(DailyRewardTest, PaysCountTimesWholeDays) {
    struct Case {
        Data::FileTimeTicks ago;
        long long days;
    };
    // Only whole days count: 77 hours are 3 days, and 239 hours are 9, one hour short of the
    // tenth.
    const Case cases[] = {
        {hours(23), 0}, {hours(24) + minutes(1), 1}, {hours(24 * 3 + 5), 3}, {hours(24 * 10 - 1), 9}};
    for (const Case& c : cases) {
        events.clear();
        infos.clear();
        userData = Data::UserData::Load(*store);
        userData->Coins = 7;
        userData->Hints = 2;
        LastClaimAgo(c.ago);
        Apply(COINS_AND_HINTS);
        EXPECT_EQ(userData->Coins, 7u + 100u * c.days);
        EXPECT_EQ(userData->Hints, 2 + c.days);
        EXPECT_EQ(infos, std::vector<std::string>{"Days:" + std::to_string(c.days)});
        // Announced whatever the amount, also with nothing added.
        EXPECT_EQ(events, (std::vector<GameEvent>{GameEvent::UpdateCoins, GameEvent::HintUpdate}));
        ExpectClockRestartedAndSaved();
    }
}

// Two spans of 23 hours make 46, which would pay a day if the remainder were kept; counted
// separately, each pays nothing.
TEST_F(DailyRewardTest, TheLeftoverOfADayIsNotCarried) {
    userData = Data::UserData::Load(*store);
    LastClaimAgo(hours(23));
    Apply(COINS_AND_HINTS);
    // Another 23 hours on from the restarted clock: still no whole day.
    LastClaimAgo(hours(23));
    Apply(COINS_AND_HINTS);
    EXPECT_EQ(userData->Coins, 0u);
    EXPECT_EQ(userData->Hints, 5);
}

TEST_F(DailyRewardTest, AmountsStopAt16Bits) {
    userData = Data::UserData::Load(*store);
    LastClaimAgo(hours(24 * 3));
    // Three days multiply each slot past the limit on its own, whatever the starting balance.
    Apply({{RewardType::Coins, 30000}, {RewardType::Hints, 40000}});
    // 90,000 and 120,000 do not fit 16 bits: they stop at 65,535 instead of wrapping to a few.
    EXPECT_EQ(userData->Coins, 65535u);
    EXPECT_EQ(userData->Hints, 65535);
}

// Counted literally, a claim in 1601 would be well over 100,000 days old and fill both balances;
// zero and negative clocks pay a single day instead.
TEST_F(DailyRewardTest, AClockNeverSetIsAFirstDay) {
    // A saved text without the clock loads it as 0 (1601), which is no claim at all.
    for (const std::int64_t clock : {std::int64_t{0}, std::int64_t{-5}}) {
        infos.clear();
        userData = Data::UserData::Load(*store);
        userData->Coins = 40;
        userData->Hints = 5;
        userData->DailyRewardClaimCollect = clock;
        Apply(COINS_AND_HINTS);
        EXPECT_EQ(userData->Coins, 140u) << clock;
        EXPECT_EQ(userData->Hints, 6) << clock;
        EXPECT_EQ(infos[0], "Days:1");
        ExpectClockRestartedAndSaved();
    }
}

TEST_F(DailyRewardTest, AClaimDaysAheadGrantsNothingAndRestartsTheClockAtNow) {
    userData = Data::UserData::Load(*store);
    userData->Coins = 50;
    LastClaimAgo(-hours(24 * 2 + 1));  // the last claim lies two days in the future
    Apply({{RewardType::Coins, 100}, {RewardType::NoAds, 1}, {RewardType::Hints, 1}});
    EXPECT_EQ(userData->Coins, 50u);
    EXPECT_EQ(userData->Hints, 5);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos[0], "Days:-2");
    EXPECT_EQ(events, std::vector<GameEvent>{GameEvent::AdsDisabled});
    ExpectClockRestartedAndSaved();
}

TEST_F(DailyRewardTest, AClockOnceSetYearsAheadHoldsTheRewardOffForOneDayOnly) {
    // The device once ran years ahead and the claim was stored then; the clock is right again.
    userData = Data::UserData::Load(*store);
    userData->Coins = 50;
    LastClaimAgo(-hours(24 * 365 * 6));
    Apply(COINS_AND_HINTS);
    EXPECT_EQ(userData->Coins, 50u) << "nothing on the day the clock is set right";
    ExpectClockRestartedAndSaved();
    // The next day pays one day, as any other day would.
    userData = Data::UserData::Load(*store);
    LastClaimAgo(hours(25));
    Apply(COINS_AND_HINTS);
    EXPECT_EQ(userData->Coins, 150u);
}

TEST_F(DailyRewardTest, SettingTheClockBackWithinADayAndRightAgainPaysNoDayTwice) {
    // Claimed now; the player sets the device a few hours back (the last claim then lies ahead)
    // and then right again on the same real day.
    userData = Data::UserData::Load(*store);
    Apply(COINS_AND_HINTS);
    const auto paid = userData->Coins;
    const auto claim = userData->DailyRewardClaimCollect;
    for (auto offset : {hours(20), hours(5)}) {
        userData = Data::UserData::Load(*store);
        userData->DailyRewardClaimCollect = claim + Data::FileTimeTicks(offset).count();  // now lies back
        Apply(COINS_AND_HINTS);
        EXPECT_EQ(userData->Coins, paid);
        EXPECT_EQ(userData->DailyRewardClaimCollect, claim + Data::FileTimeTicks(offset).count());
    }
    // Clock right again: the stored claim is the real one, so the same day pays nothing.
    userData = Data::UserData::Load(*store);
    userData->DailyRewardClaimCollect = claim;
    Apply(COINS_AND_HINTS);
    EXPECT_EQ(userData->Coins, paid);
}

// Five hours ahead is a fraction of a day and rounds to 0, not -1, so the events go out as on an
// ordinary start, with nothing added.
TEST_F(DailyRewardTest, LessThanADayBehindCountsAsDayZero) {
    userData = Data::UserData::Load(*store);
    LastClaimAgo(-hours(5));
    Apply(COINS_AND_HINTS);
    EXPECT_EQ(infos[0], "Days:0");
    EXPECT_EQ(events, (std::vector<GameEvent>{GameEvent::UpdateCoins, GameEvent::HintUpdate}));
    EXPECT_EQ(userData->Coins, 0u);
}

// One hour gives day zero and 48 hours give two days; the ads event comes in both, even with a
// slot count of 0, and keeps its place between the other two.
TEST_F(DailyRewardTest, NoAdsIsAnnouncedAtEveryStart) {
    for (auto ago : {hours(1), hours(24 * 2)}) {
        events.clear();
        userData = Data::UserData::Load(*store);
        LastClaimAgo(ago);
        Apply({{RewardType::Hints, 2}, {RewardType::NoAds, 0}, {RewardType::Coins, 5}});
        EXPECT_EQ(events, (std::vector<GameEvent>{GameEvent::HintUpdate, GameEvent::AdsDisabled,
                                                  GameEvent::UpdateCoins}));
        // Switching ads off is the ads mediator's job, when it hears the event.
        EXPECT_TRUE(userData->Ads);
    }
}

// Four days are due, yet these slot types change nothing and send no event; the claim still
// restarts, so those days are used up.
TEST_F(DailyRewardTest, GlassesAndBackgroundsGrantNothing) {
    userData = Data::UserData::Load(*store);
    LastClaimAgo(hours(24 * 4));
    Apply({{RewardType::Glasses, 3}, {RewardType::Backgrounds, 2}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(userData->Coins, 0u);
    EXPECT_EQ(userData->Hints, 5);
    EXPECT_TRUE(userData->boughtItems.empty());
    ExpectClockRestartedAndSaved();
}

TEST_F(DailyRewardTest, NoSlotsStillRestartsTheClock) {
    userData = Data::UserData::Load(*store);
    LastClaimAgo(hours(24 * 4));
    Apply({});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(infos, std::vector<std::string>{"Days:4"});
    ExpectClockRestartedAndSaved();
}

}  // namespace
