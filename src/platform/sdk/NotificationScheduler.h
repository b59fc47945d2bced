#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/LocalTime.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Sdk {

// A notification channel as the device's scheduler knows it.
struct NotificationChannel {
    std::string id;  // empty: no such channel
    std::string name;
    std::string description;
    int importance = 3;  // 0 none, 2 low, 3 default, 4 high
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    bool lockScreenVisibility = false;
    std::vector<std::int64_t> vibrationPattern;
};

struct LocalNotification {
    std::string title;
    std::string text;
    LocalDateTime fireTime;
};

enum class NotificationStatus { Unavailable = -1, Unknown = 0, Scheduled = 1, Delivered = 2 };

// The device's local-notification scheduler.
class NotificationScheduler {
  public:
    virtual ~NotificationScheduler() = default;
    virtual NotificationChannel GetNotificationChannel(const std::string& id) = 0;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // The new notification's id (> 0); 0 when it could not be scheduled.
    virtual int SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
    virtual NotificationStatus CheckScheduledNotificationStatus(int id) = 0;
    // False on a device that has no scheduler at all: then nothing can be scheduled and every
    // status is unavailable.
    virtual bool Available() const { return true; }

    // While a batch lives (the reminders of one level start), a scheduler that keeps its records
    // in a file may do the batch's reads and writes in one transaction of it: the statuses are then
    // read without taking the file's lock each time, and what is scheduled is kept in one go when
    // the batch ends. Batches nest.
    class Batch {
      public:
        explicit Batch(NotificationScheduler& scheduler) : scheduler_(scheduler) { scheduler_.BeginBatch(); }
        ~Batch() { scheduler_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        NotificationScheduler& scheduler_;
    };

  protected:
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// A scheduler kept in <data folder>/notifications.db (SQLite). A notification is scheduled until
// its fire time (local) has passed on the clock, then delivered; ids it never gave out are unknown.
// Without its database (it could not be opened) every status is unavailable and nothing schedules.
// A damaged file is moved aside like a damaged prefs.db (notifications.db.damaged-<UTC time>).
class LocalNotificationScheduler : public NotificationScheduler {
  public:
    static constexpr const char* FILE_NAME = "notifications.db";
    static constexpr int BUSY_WAIT_MS = 1000;

    LocalNotificationScheduler(const std::string& folder, const LocalClock& clock);
    ~LocalNotificationScheduler() override;
    LocalNotificationScheduler(const LocalNotificationScheduler&) = delete;
    LocalNotificationScheduler& operator=(const LocalNotificationScheduler&) = delete;

    NotificationChannel GetNotificationChannel(const std::string& id) override;
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const LocalNotification& notification, const std::string& channelId) override;
    NotificationStatus CheckScheduledNotificationStatus(int id) override;

    struct Stored {
        int id;
        std::string channel;
        LocalNotification notification;
    };
    // Notifications in fire-time order (tests, the desktop presenter).
    std::vector<Stored> All();
    // Delivered notifications nobody has been shown yet, oldest first; marks them shown.
    std::vector<Stored> TakeDelivered();
    bool IsOpen() const { return db_ != nullptr; }

  protected:
    // One transaction for the batch; when another connection holds the file the batch does not
    // wait for it, and each statement then goes on its own as outside a batch.
    void BeginBatch() override;
    void EndBatch() override;

  private:
    std::vector<Stored> Select(const char* sql, const std::string& bound);
    // False when the file cannot be used; `damage` then says why when it is damaged.
    bool OpenDb(std::string& damage);
    void CloseDb();
    // A damaged file (not a database, a stored record of the wrong shape) is moved aside with one
    // error line and a new one takes its place.
    void SetAside(const std::string& why);
    std::string path_;
    sqlite3* db_ = nullptr;
    // The status query runs for every reminder slot at every level start: prepared once.
    sqlite3_stmt* statusQuery_ = nullptr;
    sqlite3_stmt* channelQuery_ = nullptr;  // and the channel's, at every level start
    int batchDepth_ = 0;
    bool inTransaction_ = false;
    const LocalClock& clock_;
};

// The scheduler of a device that has none: nothing is scheduled, every status is unavailable. Made,
// it says once in the log why reminders are off.
class UnavailableNotificationScheduler : public NotificationScheduler {
  public:
    explicit UnavailableNotificationScheduler(const std::string& why);
    NotificationChannel GetNotificationChannel(const std::string&) override { return {}; }
    void RegisterNotificationChannel(const NotificationChannel&) override {}
    int SendNotification(const LocalNotification&, const std::string&) override { return 0; }
    NotificationStatus CheckScheduledNotificationStatus(int) override {
        return NotificationStatus::Unavailable;
    }
    bool Available() const override { return false; }
};

// This device's scheduler: the local one kept in `folder`, or, in a browser (a page cannot show a
// notification once it is closed), one that is unavailable, found without asking the browser for
// any permission.
std::unique_ptr<NotificationScheduler> DeviceNotificationScheduler(const std::string& folder,
                                                                   const LocalClock& clock);

// Shows delivered reminders to a person at the desk: through `notify-send` when it is on the PATH
// (started directly, no shell, the texts passed as plain arguments), otherwise as log lines.
class DesktopNotifier {
  public:
    explicit DesktopNotifier(LocalNotificationScheduler& scheduler, bool useSystemNotifier = true);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;
    // Shows what has been delivered since the last call; returns how many.
    int Poll();
    bool HasSystemNotifier() const { return !notifySend_.empty(); }

  private:
    LocalNotificationScheduler& scheduler_;
    std::string notifySend_;       // full path, empty when not available
    std::vector<pid_t> children_;  // notify-send processes not reaped yet
};

}  // namespace Sdk
