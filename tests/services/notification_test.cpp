// Reminder scheduling over the real SQLite scheduler and preference store, on a set clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/NotificationSettings.h"
#include "services/NotificationController.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using Desc = Data::NotificationSettings::NotificationDescription;
using Sdk::LocalDateTime;

// Checks which reminders a level start leaves in the scheduler and which preference slots then
// hold their ids. A test usually builds numbered texts, calls Run for one or more level starts,
// and compares the stored notifications with the slots. Scheduler, preferences and clock belong to
// the fixture and outlast each Run, so a later Run meets what an earlier one left, and moving the
// clock in between stands for coming back later. The last test swaps in a scheduler that reports
// itself unavailable and expects the slots to stay as they were.
std::vector<Desc> Texts(const std::string& prefix, int n) {
    std::vector<Desc> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(prefix + std::to_string(i), prefix + " title " + std::to_string(i),
                         prefix + " message " + std::to_string(i));
    return out;
}

class Reminders : public ::testing::Test {
  protected:
    void SetUp() override {
        fx.runtime->SetService<Sdk::NotificationScheduler>(&scheduler);
        fx.runtime->SetService<Sdk::LocalClock>(&clock);
    }
    // One level start: a fresh controller over the same device and store.
    void Run(std::vector<Desc> fixed, std::vector<Desc> pool) {
        // The dispatcher and injector live only for this call, so nothing but the store and the
        // scheduler carries over to the next Run.
        Core::EventDispatcher dispatcher;
        Core::Injector in(dispatcher);
        in.BindReference(*fx.runtime);
        in.BindValue(std::make_shared<Data::NotificationSettings>(std::move(fixed), std::move(pool)));
        in.BindSingleton<DefaultNamespace::INotificationController, NotificationController>(
            &NotificationController::Init);
        // The result is dropped on purpose: asking for the singleton makes the controller and runs
        // the bound Init, which does the scheduling.
        in.Get<DefaultNamespace::INotificationController>();
    }
    std::vector<Sdk::LocalNotificationScheduler::Stored> All() { return scheduler.All(); }
    // A missing slot reads as 0, which cannot be mistaken for a notification since the scheduler's
    // ids start at 1.
    std::int64_t Slot(const std::string& key) { return fx.prefs->GetInt(key, 0); }

    TestSupport::EngineFixture fx;
    Sdk::FixedLocalClock clock{{2026, 12, 23, 10, 0, 0}};
    // Built from fx and clock, so it must stay declared after both: members are made in
    // declaration order and destroyed in reverse.
    Sdk::LocalNotificationScheduler scheduler{fx.dir.Path(), clock};
};

TEST_F(Reminders, AFirstRunAtTenFiresTodayTomorrowAndTheDayAfterAtNine) {
    Run(Texts("fixed", 3), {});
    const auto all = All();
    ASSERT_EQ(all.size(), 3u);
    const LocalDateTime expected[] = {
        {2026, 12, 23, 21, 0, 0}, {2026, 12, 24, 21, 0, 0}, {2026, 12, 25, 21, 0, 0}};
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        // At 10:00 the 21:00 reminder is still ahead, so day offset d, text d and slot d line up:
        // offset 1 is the 24th, "fixed title 1" and blendora_channel_1.
        EXPECT_EQ(all[d].notification.fireTime, expected[d]);
        EXPECT_EQ(all[d].notification.title, "fixed title " + std::to_string(d));
        EXPECT_EQ(all[d].notification.text, "fixed message " + std::to_string(d));
        EXPECT_EQ(all[d].channel, "blendora_channel");
        EXPECT_EQ(Slot("blendora_channel_" + std::to_string(d)), all[d].id);
    }
    const auto channel = scheduler.GetNotificationChannel("blendora_channel");
    EXPECT_EQ(channel.name, "Blendora Channel");
    EXPECT_EQ(channel.description, "For Generic notifications");
    EXPECT_EQ(channel.importance, 3);
}

TEST_F(Reminders, AFirstRunAtTenAtNightStartsTomorrow) {
    clock.Set({2026, 12, 23, 22, 0, 0});
    Run(Texts("fixed", 3), {});
    const auto all = All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].notification.fireTime, (LocalDateTime{2026, 12, 24, 21, 0, 0}));
    EXPECT_EQ(all[2].notification.fireTime, (LocalDateTime{2026, 12, 26, 21, 0, 0}));
    // Slots follow the day offset, not the text number. At 22:00 today's 21:00 has passed, so the
    // three reminders use offsets 1 to 3 and slot 0 stays unset.
    EXPECT_EQ(Slot("blendora_channel_0"), 0);
    for (int d = 1; d <= 3; ++d) EXPECT_NE(Slot("blendora_channel_" + std::to_string(d)), 0) << d;
}

TEST_F(Reminders, ASecondRunTheSameDayAddsNothing) {
    Run(Texts("fixed", 3), Texts("pool", 8));
    const size_t first = All().size();
    // 18:30 comes before the earliest pool time, 19:10, and before 21:00, so everything the first
    // run scheduled is still pending.
    clock.Set({2026, 12, 23, 18, 30, 0});
    Run(Texts("fixed", 3), Texts("pool", 8));
    EXPECT_EQ(All().size(), first);
}

TEST_F(Reminders, ARunTheNextDayRefillsTheDeliveredSlotForThatEvening) {
    Run(Texts("fixed", 3), {});
    const std::int64_t slot1 = Slot("blendora_channel_1");
    clock.Set({2026, 12, 24, 10, 0, 0});
    Run(Texts("fixed", 3), {});
    const auto all = All();
    // The scheduler keeps delivered notifications in its list: three from the first run, one of
    // them delivered on the 23rd, plus the refill.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Slot("blendora_channel_1"), slot1) << "slot 1 is still pending";
    int tonight = 0;
    // Each comparison adds 0 or 1, so this counts the reminders due at 21:00 on the 24th.
    for (const auto& s : all) tonight += s.notification.fireTime == LocalDateTime{2026, 12, 24, 21, 0, 0};
    EXPECT_EQ(tonight, 2) << "the refilled slot 0 and the pending slot 1 both fire this evening";
    const auto refilled = std::find_if(all.begin(), all.end(),
                                       [&](const auto& s) { return s.id == Slot("blendora_channel_0"); });
    ASSERT_NE(refilled, all.end());
    EXPECT_EQ(refilled->notification.fireTime, (LocalDateTime{2026, 12, 24, 21, 0, 0}));
    EXPECT_EQ(refilled->id, 4) << "a new notification, not the delivered one";
}

TEST_F(Reminders, ThePoolFillsTenDaysBetweenTenPastAndTenToSeven) {
    const auto pool = Texts("pool", 8);
    Run({}, pool);
    const auto all = All();
    ASSERT_EQ(all.size(), 10u);
    std::set<std::string> titles;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const auto& s = all[static_cast<size_t>(n - 1)];
        // AddDays carries over the month end: n = 9 gives the 31st and n = 10 gives day 1 of
        // January.
        const LocalDateTime day = LocalDateTime{2026, 12, 23, 0, 0, 0}.AddDays(n - 1);
        EXPECT_EQ(s.notification.fireTime.day, day.day);
        EXPECT_EQ(s.notification.fireTime.hour, 19);
        EXPECT_GE(s.notification.fireTime.minute, 10);
        EXPECT_LE(s.notification.fireTime.minute, 50);
        EXPECT_EQ(s.notification.fireTime.second, 0);
        EXPECT_EQ(Slot("blendora_channel_" + std::to_string(n - 1) + "_" + std::to_string(n)), s.id);
        titles.insert(s.notification.title);
    }
    // Ten draws from eight texts must repeat at least one, so the test asks only for more than one
    // distinct title.
    EXPECT_GT(titles.size(), 1u) << "each day draws its own text";
}

TEST_F(Reminders, ThePoolAroundSevenMayStartTodayOrTomorrow) {
    // Between 19:10 and 19:50 the start day depends on the minute drawn for the comparison.
    std::set<int> firstDays;
    for (int seed = 0; seed < 8; ++seed) {
        // Each seed gets its own store and scheduler; with a shared one, the slots of the first
        // seed would still be pending for the next.
        TestSupport::EngineFixture run;
        Sdk::FixedLocalClock at730({2026, 12, 23, 19, 30, 0});
        Sdk::LocalNotificationScheduler s(run.dir.Path(), at730);
        run.runtime->SetService<Sdk::NotificationScheduler>(&s);
        run.runtime->SetService<Sdk::LocalClock>(&at730);
        Core::EventDispatcher dispatcher;
        Core::Injector in(dispatcher);
        in.BindReference(*run.runtime);
        in.BindValue(std::make_shared<Data::NotificationSettings>(std::vector<Desc>{}, Texts("pool", 3)));
        // Made by hand rather than through Run, because the seed has to be set after Inject and
        // before Init draws its minutes.
        NotificationController c;
        c.Inject(in);
        c.SeedRandom(static_cast<std::uint32_t>(seed));
        c.Init();
        ASSERT_EQ(s.All().size(), 10u);
        // This key belongs to day offset 0, so it exists only when the pool starts today. A drawn
        // 19:40 is still ahead of 19:30, while a drawn 19:20 has passed.
        firstDays.insert(run.prefs->HasKey("blendora_channel_0_1") ? 0 : 1);
    }
    EXPECT_EQ(firstDays, (std::set<int>{0, 1}));
}

TEST_F(Reminders, EmptySetsScheduleNothingAndLeaveTheStoreAlone) {
    fx.prefs->SetInt("blendora_channel_0", 12345);
    Run({}, {});
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(Slot("blendora_channel_0"), 12345) << "not even a stale slot is touched";
}

}  // namespace

namespace {

// A device without a scheduler (the browser build): it says once why reminders are off, and a
// level start then schedules nothing and writes no slot, not even an empty one (every slot written
// at every level start would be a save of the store each time for nothing).
TEST(RemindersWithoutAScheduler, SayWhyOnceAndTouchNoSlotAtALevelStart) {
    TestSupport::EngineFixture fx;
    // Must exist before the scheduler below, which logs its reason while it is being constructed.
    TestSupport::LogCapture log;
    Sdk::UnavailableNotificationScheduler none("no scheduler on this device");
    EXPECT_EQ(log.CountInfo("Reminders are off: no scheduler on this device"), 1);
    EXPECT_FALSE(none.Available());
    EXPECT_EQ(none.CheckScheduledNotificationStatus(1), Sdk::NotificationStatus::Unavailable);
    Sdk::FixedLocalClock clock({2026, 12, 23, 10, 0, 0});
    fx.runtime->SetService<Sdk::NotificationScheduler>(&none);
    fx.runtime->SetService<Sdk::LocalClock>(&clock);
    fx.prefs->SetInt("blendora_channel_1", 777);  // a slot from a device that had one: left as it is
    fx.prefs->Flush();
    for (int levelStart = 0; levelStart < 2; ++levelStart) {
        Core::EventDispatcher dispatcher;
        Core::Injector in(dispatcher);
        in.BindReference(*fx.runtime);
        in.BindValue(std::make_shared<Data::NotificationSettings>(Texts("fixed", 3), Texts("pool", 3)));
        in.BindSingleton<DefaultNamespace::INotificationController, NotificationController>(
            &NotificationController::Init);
        in.Get<DefaultNamespace::INotificationController>();
    }
    // HasKey rather than a read with default 0, since a slot written as 0 would look the same as
    // one never written.
    for (const char* key :
         {"blendora_channel_0", "blendora_channel_2", "blendora_channel_0_1", "blendora_channel_1_1"})
        EXPECT_FALSE(fx.prefs->HasKey(key)) << key;
    EXPECT_EQ(fx.prefs->GetInt("blendora_channel_1", 0), 777);
    EXPECT_EQ(log.infos.size(), 1u) << "said when the scheduler is made, not at every level start";
}

}  // namespace
