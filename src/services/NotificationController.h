#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/framework/Injector.h"
#include "data/NotificationSettings.h"
#include "data/interfaces/INotificationController.h"
#include "platform/engine/Outside.h"
#include "platform/sdk/LocalTime.h"
#include "platform/sdk/NotificationScheduler.h"
#include "platform/storage/PreferenceStore.h"

// Schedules the reminders once per level start: the fixed sequence one a day at 21:00, and ten
// days of texts drawn from the pool at a random minute between 19:10 and 19:50. Every scheduled
// notification holds a slot key in the preference store, so a slot still pending is not scheduled
// twice.
class NotificationController : public DefaultNamespace::INotificationController {
  public:
    static constexpr const char* NotificationsChannelName = "blendora_channel";
    static constexpr const char* CHANNEL_TITLE = "Blendora Channel";
    static constexpr const char* CHANNEL_DESCRIPTION = "For Generic notifications";
    static constexpr int FIXED_HOUR = 21;
    static constexpr int RANDOM_HOUR = 19;
    static constexpr int RANDOM_MINUTE_MIN = 10;
    static constexpr int RANDOM_MINUTE_MAX = 50;
    static constexpr int RANDOM_DAYS = 10;

    using TimeFn = std::function<Sdk::LocalDateTime()>;
    using Descriptions = std::vector<Data::NotificationSettings::NotificationDescription>;

    void Inject(Core::Injector& in);
    void Init();
    void ScheduleNotifications();
    void ScheduleMessageSequenceWithExactTime(const Descriptions& notifications,
                                              const TimeFn& notificationTime);
    void ScheduleRandomMessageExactDays(const Descriptions& notifications, const TimeFn& notificationTime,
                                        int repeatDays);

    // Reminder minutes and pool texts come from a source of their own, so scheduling never shifts
    // the game's seeded random stream (goals, drops). Seeded from the system unless set here.
    void SeedRandom(std::uint32_t seed) { random_.seed(seed); }

    std::shared_ptr<Data::NotificationSettings> NotificationSettings;
    Sdk::NotificationChannel defaultNotificationChannel;

  private:
    void Send(const Data::NotificationSettings::NotificationDescription& d, Sdk::LocalDateTime fireTime,
              const std::string& key);
    // Whether the slot is still taken by a pending notification; a finished slot's key is deleted.
    bool SlotPending(const std::string& key);

    // A uniform integer in [min, max] inclusive.
    int RandomRange(int min, int max);

    std::mt19937 random_{static_cast<std::uint32_t>(Engine::FreshEntropy())};
    Sdk::NotificationScheduler* scheduler_ = nullptr;
    const Sdk::LocalClock* clock_ = nullptr;
    Storage::PreferenceStore* prefs_ = nullptr;
};
