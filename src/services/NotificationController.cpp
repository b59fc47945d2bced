/*
 * Fills the device's reminder slots when Init finds a usable scheduler. Init makes sure the
 * channel exists, then two passes walk forward day by day, one through the whole fixed list and
 * one drawing texts from a pool. Both ask SlotPending before Send, which stores the scheduler's id
 * under the slot's key; a later run recognises a taken slot by that id.
 */
#include "services/NotificationController.h"

#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"

// The scheduler, clock and preference store are borrowed from the runtime, which has to outlive
// this object.
void NotificationController::Inject(Core::Injector& in) {
    NotificationSettings = in.Get<Data::NotificationSettings>();
    auto runtime = in.Get<Engine::Runtime>();
    scheduler_ = runtime->GetService<Sdk::NotificationScheduler>();
    clock_ = runtime->GetService<Sdk::LocalClock>();
    prefs_ = &runtime->Prefs();
}

void NotificationController::Init() {
    // Without a scheduler on this device there is nothing to schedule (and no slot is touched).
    if (!scheduler_ || !clock_ || !scheduler_->Available()) return;
    // The channel and every slot's status are read, and the free slots filled, in one go.
    const Sdk::NotificationScheduler::Batch batch(*scheduler_);
    defaultNotificationChannel = scheduler_->GetNotificationChannel(NotificationsChannelName);
    // An empty id means the channel is not registered yet. This comes before scheduling because
    // Send names the channel.
    if (defaultNotificationChannel.id.empty()) {
        Sdk::NotificationChannel c;
        c.id = NotificationsChannelName;
        c.name = CHANNEL_TITLE;
        c.description = CHANNEL_DESCRIPTION;
        c.importance = 3;
        defaultNotificationChannel = c;
        scheduler_->RegisterNotificationChannel(c);
    }
    ScheduleNotifications();
}

// Uses the clock and scheduler unchecked, so it relies on the test at the top of Init.
void NotificationController::ScheduleNotifications() {
    const Sdk::LocalDateTime today = clock_->Now();
    const TimeFn fixedTime = [today] { return today.At(FIXED_HOUR, 0, 0); };
    // Draws a new minute on every call, so each day gets its own time.
    const TimeFn randomTime = [this, today] {
        return today.At(RANDOM_HOUR, RandomRange(RANDOM_MINUTE_MIN, RANDOM_MINUTE_MAX), 0);
    };
    ScheduleMessageSequenceWithExactTime(NotificationSettings->Notifications(), fixedTime);
    ScheduleRandomMessageExactDays(NotificationSettings->SecondNotifications(), randomTime, RANDOM_DAYS);
}

int NotificationController::RandomRange(int min, int max) {
    return std::uniform_int_distribution<int>(min, max)(random_);
}

bool NotificationController::SlotPending(const std::string& key) {
    const std::int64_t stored = prefs_->GetInt(key, 0);
    if (stored == 0) return false;
    // The range test comes before the cast to int; a negative or larger stored value counts as a
    // finished slot and its key is deleted.
    if (stored > 0 && stored <= INT32_MAX &&
        scheduler_->CheckScheduledNotificationStatus(static_cast<int>(stored)) ==
            Sdk::NotificationStatus::Scheduled)
        return true;
    prefs_->DeleteKey(key);
    return false;
}

// An id of 0 would read back as a free slot, since SlotPending takes 0 for a missing key.
void NotificationController::Send(const Data::NotificationSettings::NotificationDescription& d,
                                  Sdk::LocalDateTime fireTime, const std::string& key) {
    const int id = scheduler_->SendNotification({d.Title(), d.Message(), fireTime}, NotificationsChannelName);
    prefs_->SetInt(key, id);
    prefs_->Flush();
}

void NotificationController::ScheduleMessageSequenceWithExactTime(const Descriptions& notifications,
                                                                  const TimeFn& notificationTime) {
    if (notifications.empty()) return;
    const Sdk::LocalDateTime now = clock_->Now();
    // Once today's time has passed, everything moves one day on: three texts at 22:00 take days 1,
    // 2 and 3, at 20:00 days 0, 1 and 2.
    const int b = now > notificationTime() ? 1 : 0;
    for (size_t i = 0; i < notifications.size(); ++i) {
        const int d = static_cast<int>(i) + b;
        const std::string key = std::string(NotificationsChannelName) + "_" + std::to_string(d);
        if (SlotPending(key)) continue;
        const Sdk::LocalDateTime t = notificationTime();
        Send(notifications[i], now.AddDays(d).At(t.hour, t.minute, t.second), key);
    }
}

void NotificationController::ScheduleRandomMessageExactDays(const Descriptions& notifications,
                                                            const TimeFn& notificationTime, int repeatDays) {
    if (notifications.empty()) return;
    const Sdk::LocalDateTime now = clock_->Now();
    int d = now > notificationTime() ? 1 : 0;
    for (int n = 1; n <= repeatDays; ++n) {
        // The empty check above keeps the upper bound from becoming -1.
        const auto& picked =
            notifications[static_cast<size_t>(RandomRange(0, static_cast<int>(notifications.size()) - 1))];
        // Day and round number both go into the key, which keeps it apart from the fixed
        // sequence's: before 19:10 the ten keys end in _0_1 to _9_10.
        const std::string key =
            std::string(NotificationsChannelName) + "_" + std::to_string(d) + "_" + std::to_string(n);
        if (SlotPending(key)) {
            ++d;
            continue;
        }
        const Sdk::LocalDateTime t = notificationTime();
        Send(picked, now.AddDays(d).At(t.hour, t.minute, t.second), key);
        ++d;
    }
}
