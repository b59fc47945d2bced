// The local notification scheduler over a real SQLite file: statuses follow the clock, records
// survive a restart, channels round-trip, and delivered reminders reach the desktop once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sdk/NotificationScheduler.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Sdk::LocalDateTime;
using Sdk::NotificationStatus;

// The time of day stays as it is while the date rolls over. One day after 28 February is the 29th
// in 2028 but 1 March in 2027, and a negative count steps back in the same way.
TEST(LocalDateTime, AddsCalendarDaysAcrossMonthsYearsAndLeapDays) {
    struct Case {
        LocalDateTime from;
        int days;
        LocalDateTime to;
    } cases[] = {
        {{2026, 12, 31, 21, 0, 0}, 1, {2027, 1, 1, 21, 0, 0}},
        {{2028, 2, 28, 9, 5, 7}, 1, {2028, 2, 29, 9, 5, 7}},
        {{2027, 2, 28, 9, 5, 7}, 1, {2027, 3, 1, 9, 5, 7}},
        {{2026, 3, 1, 0, 0, 0}, -1, {2026, 2, 28, 0, 0, 0}},
        {{2026, 1, 15, 12, 0, 0}, 365, {2027, 1, 15, 12, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from.AddDays(c.days), c.to) << c.from.ToString() << " + " << c.days;
    EXPECT_EQ(LocalDateTime::Parse("2026-12-23 19:10:00"), (LocalDateTime{2026, 12, 23, 19, 10, 0}));
    // Parse wants the complete form and nothing after it. A thirteenth month is refused and not
    // rolled into the next year.
    for (const char* bad : {"", "2026-12-23", "2026-13-01 00:00:00", "2026-12-23 19:10:00 extra", "x"})
        EXPECT_FALSE(LocalDateTime::Parse(bad)) << bad;
}

TEST(LocalNotificationScheduler, ScheduledUntilTheFireTimePassesThenDelivered) {
    TestSupport::TempDir dir;
    // Time moves only through Set. The scheduler sees each change, so it refers to this object and
    // does not copy it; the clock therefore has to be declared first and outlive it.
    Sdk::FixedLocalClock clock({2026, 12, 23, 10, 0, 0});
    Sdk::LocalNotificationScheduler scheduler(dir.Path(), clock);
    ASSERT_TRUE(scheduler.IsOpen());
    const int id =
        scheduler.SendNotification({"Title", "Text", {2026, 12, 23, 21, 0, 0}}, "blendora_channel");
    // Valid ids are positive, because 0 is what SendNotification returns when nothing was
    // scheduled.
    ASSERT_GT(id, 0);
    EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(id), NotificationStatus::Scheduled);
    clock.Set({2026, 12, 23, 20, 59, 59});
    EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(id), NotificationStatus::Scheduled);
    // The fire time itself already counts as delivered; one second earlier, at 20:59:59, it did
    // not.
    clock.Set({2026, 12, 23, 21, 0, 0});
    EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(id), NotificationStatus::Delivered);
    // An id that was not handed out is Unknown, which a caller can tell apart from a reminder that
    // was delivered.
    EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(id + 100), NotificationStatus::Unknown);
    EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(0), NotificationStatus::Unknown);
}

TEST(LocalNotificationScheduler, KeepsNotificationsAndChannelsAcrossRuns) {
    TestSupport::TempDir dir;
    Sdk::FixedLocalClock clock({2026, 12, 23, 10, 0, 0});
    int first = 0, second = 0;
    {
        Sdk::LocalNotificationScheduler scheduler(dir.Path(), clock);
        // A channel that is not registered comes back with an empty id and not as an error.
        EXPECT_TRUE(scheduler.GetNotificationChannel("blendora_channel").id.empty());
        Sdk::NotificationChannel c;
        c.id = "blendora_channel";
        c.name = "Blendora Channel";
        c.description = "For Generic notifications";
        c.importance = 3;
        c.vibrationPattern = {0, 250, 100};
        scheduler.RegisterNotificationChannel(c);
        // The title and text hold quotes and SQL, which must come back letter for letter as data.
        first = scheduler.SendNotification(
            {"A 'quoted' title", "Text; DROP TABLE x", {2026, 12, 24, 21, 0, 0}}, "blendora_channel");
        // Sent after the first but due a day earlier, so the order by fire time differs from the
        // order by id.
        second = scheduler.SendNotification({"B", "T", {2026, 12, 23, 21, 0, 0}}, "blendora_channel");
    }
    // The first scheduler was closed at the end of the block above, so all that follows is read
    // from the file.
    Sdk::LocalNotificationScheduler again(dir.Path(), clock);
    const auto c = again.GetNotificationChannel("blendora_channel");
    EXPECT_EQ(c.id, "blendora_channel");
    EXPECT_EQ(c.name, "Blendora Channel");
    EXPECT_EQ(c.description, "For Generic notifications");
    EXPECT_EQ(c.importance, 3);
    // Not set above, so it comes back as its default: a stored vibration pattern does not switch
    // vibration on.
    EXPECT_FALSE(c.enableVibration);
    EXPECT_EQ(c.vibrationPattern, (std::vector<std::int64_t>{0, 250, 100}));
    const auto all = again.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, second) << "listed in fire-time order";
    EXPECT_EQ(all[1].notification.title, "A 'quoted' title");
    EXPECT_EQ(all[1].notification.text, "Text; DROP TABLE x");
    EXPECT_EQ(again.CheckScheduledNotificationStatus(first), NotificationStatus::Scheduled);
    // Numbering goes on from the file after a restart; starting over could give a new reminder the
    // id of an old one.
    EXPECT_GT(again.SendNotification({"C", "T", {2026, 12, 25, 21, 0, 0}}, "blendora_channel"), second)
        << "ids are not reused";
}

TEST(LocalNotificationScheduler, ABatchKeepsWhatItSchedulesInOneGoAtItsEnd) {
    TestSupport::TempDir dir;
    Sdk::FixedLocalClock clock({2026, 12, 23, 10, 0, 0});
    Sdk::LocalNotificationScheduler scheduler(dir.Path(), clock);
    Sdk::LocalNotificationScheduler other(dir.Path(), clock);  // another connection to the same file
    // Sent outside a batch, so it is in the file at once; it is the one record `other` sees while
    // the batch is open.
    const int before = scheduler.SendNotification({"A", "T", {2026, 12, 24, 21, 0, 0}}, "blendora_channel");
    int first = 0, second = 0;
    {
        // The batch lasts as long as this object. It needs a name, since an unnamed temporary
        // would end the batch on the same line.
        const Sdk::NotificationScheduler::Batch batch(scheduler);
        EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(before), NotificationStatus::Scheduled);
        {
            // The end of a nested batch writes nothing: the first reminder stays hidden from
            // `other` until the outer one closes.
            const Sdk::NotificationScheduler::Batch inner(scheduler);
            first = scheduler.SendNotification({"B", "T", {2026, 12, 25, 21, 0, 0}}, "blendora_channel");
        }
        second = scheduler.SendNotification({"C", "T", {2026, 12, 26, 21, 0, 0}}, "blendora_channel");
        // The scheduler that owns the batch already sees its own pending records, so code inside a
        // batch can check what it has just scheduled.
        EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(first), NotificationStatus::Scheduled);
        EXPECT_EQ(scheduler.All().size(), 3u);
        // Until the outer batch ends, the file holds what it held before.
        EXPECT_EQ(other.All().size(), 1u);
        EXPECT_EQ(other.CheckScheduledNotificationStatus(first), NotificationStatus::Unknown);
    }
    // The outer batch has ended, and both of its reminders appear together after the one sent
    // before it.
    const auto all = other.All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].id, first);
    EXPECT_EQ(all[2].id, second);
    EXPECT_EQ(other.CheckScheduledNotificationStatus(second), NotificationStatus::Scheduled);
}

TEST(LocalNotificationScheduler, AnUnwritableFolderSchedulesNothing) {
    TestSupport::LogCapture log;
    Sdk::FixedLocalClock clock({2026, 12, 23, 10, 0, 0});
    Sdk::LocalNotificationScheduler scheduler("/nonexistent/folder", clock);
    // Opening and ending a batch must do no harm even when there is no database behind the
    // scheduler.
    const Sdk::NotificationScheduler::Batch batch(scheduler);
    EXPECT_FALSE(scheduler.IsOpen());
    EXPECT_EQ(scheduler.SendNotification({"A", "B", {2026, 12, 24, 21, 0, 0}}, "c"), 0);
    // Unavailable and not Unknown: without the file the scheduler cannot say whether the id
    // exists.
    EXPECT_EQ(scheduler.CheckScheduledNotificationStatus(1), NotificationStatus::Unavailable);
    EXPECT_FALSE(log.errors.empty());
}

TEST(DesktopNotifier, ShowsEachDeliveredReminderOnce) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Sdk::FixedLocalClock clock({2026, 12, 23, 10, 0, 0});
    Sdk::LocalNotificationScheduler scheduler(dir.Path(), clock);
    scheduler.SendNotification({"Evening", "Come back", {2026, 12, 23, 21, 0, 0}}, "blendora_channel");
    scheduler.SendNotification({"Tomorrow", "Again", {2026, 12, 24, 21, 0, 0}}, "blendora_channel");
    // With the system notifier off, a reminder goes to the log alone, where the test can count it.
    Sdk::DesktopNotifier notifier(scheduler, /*useSystemNotifier=*/false);
    EXPECT_EQ(notifier.Poll(), 0);
    clock.Set({2026, 12, 23, 21, 0, 5});
    EXPECT_EQ(notifier.Poll(), 1);
    EXPECT_EQ(log.CountInfo("Reminder: Evening - Come back"), 1);
    EXPECT_EQ(notifier.Poll(), 0) << "a reminder is shown once";
    clock.Set({2026, 12, 25, 8, 0, 0});
    // Both reminders are past their time by now, but the first was already shown, so only the
    // second counts.
    EXPECT_EQ(notifier.Poll(), 1);
}

// The system notifier gets the texts as plain arguments: nothing in them reaches a shell.
TEST(DesktopNotifier, PassesTheTextsToNotifySendAsTheyAre) {
    // The file `pwned` exists only if a shell runs the `touch` commands hidden in the title and
    // text; its absence is checked at the end.
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    const std::string bin = dir.File("bin"), out = dir.File("args.txt"), pwned = dir.File("pwned");
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin + "/notify-send");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out << "'; done\n";
    }
    // A file made by ofstream has no execute permission.
    std::filesystem::permissions(bin + "/notify-send", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    // The folder goes in front, so the script is found before an installed notify-send. This has
    // to happen before the notifier below looks for its helper.
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);

    // Already an hour past the fire time, so the first Poll delivers the reminder.
    Sdk::FixedLocalClock clock({2026, 12, 23, 22, 0, 0});
    Sdk::LocalNotificationScheduler scheduler(dir.Path(), clock);
    // Starts with a dash so that it could also be mistaken for an option.
    const std::string title = "-v $(touch " + pwned + ")";
    const std::string text = "`touch " + pwned + "`; echo hi";
    scheduler.SendNotification({title, text, {2026, 12, 23, 21, 0, 0}}, "blendora_channel");
    {
        Sdk::DesktopNotifier notifier(scheduler);
        EXPECT_TRUE(notifier.HasSystemNotifier());
        EXPECT_EQ(notifier.Poll(), 1);
    }  // waits for the helper
    setenv("PATH", savedPath.c_str(), 1);

    // Read only after the notifier is gone, because its destructor waits for the helper to finish
    // writing.
    std::ifstream in(out);
    std::vector<std::string> args;
    for (std::string l; std::getline(in, l);) args.push_back(l);
    // The "--" ends the options, so a title such as "-v ..." is taken as text. Four lines also
    // prove that neither text was split at its spaces.
    EXPECT_EQ(args, (std::vector<std::string>{"--app-name=Blendora", "--", title, text}));
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

}  // namespace
