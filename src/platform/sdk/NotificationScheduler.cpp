/*
 * Keeps notification channels and scheduled notifications in a SQLite file and presents those
 * whose fire time has passed. Channels are stored as JSON records and notifications as rows; a
 * status comes from comparing a row's fire time with the clock passed in. DesktopNotifier polls
 * the scheduler, which hands over due rows and marks them shown, then logs them and may start a
 * helper process for each. The scheduler's methods share one database handle: while it is null
 * they return empty or unavailable results instead of failing. A damaged file is replaced by a new
 * one, at construction or when a channel record proves unreadable.
 */
#include "platform/sdk/NotificationScheduler.h"

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <type_traits>

#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

// POSIX leaves this declaration to the program. Poll passes it on so that the helper runs with
// this process's environment.
extern char** environ;

namespace Sdk {
namespace {

// Owns one prepared statement for the length of a scope. A null database or SQL that does not
// compile leaves it empty, so callers test it before binding. Parameters count from 1, columns
// from 0.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed.
    void Text(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.c_str(), -1, SQLITE_TRANSIENT); }
    void Int(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    std::string ColumnText(int i) const {
        const unsigned char* t = sqlite3_column_text(stmt_, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A stored channel record; nullopt with the field that is unusable in `bad`.
std::optional<NotificationChannel> ChannelFromRecord(const std::string& id, const std::string& record,
                                                     std::string& bad) {
    // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
    // ends in the same branch.
    const auto j = nlohmann::json::parse(record, nullptr, false);
    if (!j.is_object()) {
        bad = "the record is not a JSON object";
        return std::nullopt;
    }
    NotificationChannel c;
    c.id = id;
    c.importance = 3;
    // A missing key keeps the default. The first wrong type is kept in `bad` and turns the later
    // calls into no-ops: with "importance" stored as a string, `bad` names importance and
    // canBypassDnd is not looked at.
    auto field = [&j, &bad](const char* key, auto& out, bool (nlohmann::json::*is)() const noexcept) {
        auto it = j.find(key);
        if (it == j.end() || !bad.empty()) return;
        if (!((*it).*is)()) {
            bad = std::string(key) + " has the wrong type";
            return;
        }
        out = it->get<std::decay_t<decltype(out)>>();
    };
    field("name", c.name, &nlohmann::json::is_string);
    field("description", c.description, &nlohmann::json::is_string);
    field("importance", c.importance, &nlohmann::json::is_number_integer);
    field("canBypassDnd", c.canBypassDnd, &nlohmann::json::is_boolean);
    field("canShowBadge", c.canShowBadge, &nlohmann::json::is_boolean);
    field("enableLights", c.enableLights, &nlohmann::json::is_boolean);
    field("enableVibration", c.enableVibration, &nlohmann::json::is_boolean);
    field("lockScreenVisibility", c.lockScreenVisibility, &nlohmann::json::is_boolean);
    if (auto it = j.find("vibrationPattern"); bad.empty() && it != j.end()) {
        // The loop below may still be entered for a value that is not an array, but it breaks on
        // the filled `bad` before adding anything.
        if (!it->is_array()) bad = "vibrationPattern has the wrong type";
        for (const auto& v : *it) {
            if (!bad.empty()) break;
            if (!v.is_number_integer())
                bad = "vibrationPattern holds a value that is not an integer";
            else
                c.vibrationPattern.push_back(v.get<std::int64_t>());
        }
    }
    if (!bad.empty()) return std::nullopt;
    return c;
}

// Gives the first executable match in PATH order, or "" when there is none. Empty entries, which a
// shell takes as the current directory, are skipped.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        const std::string full = dir + "/" + program;
        if (::access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

}  // namespace

LocalNotificationScheduler::LocalNotificationScheduler(const std::string& folder, const LocalClock& clock)
    : path_(folder + "/" + FILE_NAME), clock_(clock) {
    std::string why;
    if (OpenDb(why)) return;
    // An empty reason means the file could not be used but is not known to be damaged, for example
    // because it is locked. It then stays where it is and the scheduler runs without a database.
    if (why.empty()) return;
    SetAside(why);
}

bool LocalNotificationScheduler::OpenDb(std::string& damage) {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite normally supplies a handle even when opening fails: the message is read from it
        // first, and it still has to be closed.
        Engine::Log::Error("Notification scheduler " + path_ + " cannot be opened: " + sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, BUSY_WAIT_MS);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS channels(id TEXT PRIMARY KEY, record TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS notifications(id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT "
        "NULL,"
        " title TEXT NOT NULL, text TEXT NOT NULL, fire_time TEXT NOT NULL, shown INTEGER NOT NULL DEFAULT "
        "0);";
    char* err = nullptr;
    // Opening does not yet read the file, so a file that is not a database is first noticed here.
    const int rc = sqlite3_exec(db_, schema, nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return true;
    const std::string why = err ? err : "?";
    sqlite3_free(err);
    CloseDb();
    // The low byte of an extended result code is its primary code: 267 (SQLITE_CORRUPT_VTAB) gives
    // 11, SQLITE_CORRUPT. Only the two damage codes fill `damage`; other failures are just logged.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        damage = why;
    else
        Engine::Log::Error("Notification scheduler " + path_ + " cannot be opened: " + why);
    return false;
}

// The statements go first, because sqlite3_close refuses to close a connection that still has
// some. Everything is reset to null, so a second call does nothing; SetAside relies on this after
// a failed OpenDb.
void LocalNotificationScheduler::CloseDb() {
    sqlite3_finalize(statusQuery_);
    sqlite3_finalize(channelQuery_);
    statusQuery_ = channelQuery_ = nullptr;
    if (inTransaction_ && db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    sqlite3_close(db_);
    db_ = nullptr;
}

// May run in the middle of a batch. The open transaction is then rolled back, and the rest of the
// batch works on the new file one statement at a time, since inTransaction_ is false and EndBatch
// has nothing to commit.
void LocalNotificationScheduler::SetAside(const std::string& why) {
    // Like a damaged prefs.db: kept as found under another name, and a new file takes its place.
    CloseDb();
    const std::string aside = Storage::MoveAside(path_);
    if (aside.empty()) {
        Engine::Log::Error("Notification scheduler " + path_ + " is damaged (" +
                           Engine::TextPrefix(why, 120) +
                           ") and cannot be moved aside; no reminders are scheduled");
        return;
    }
    Engine::Log::Error("Notification scheduler " + path_ + " is damaged (" + Engine::TextPrefix(why, 120) +
                       "); moved it to " + aside + " and starting with a new one");
    std::string again;
    // Tried once only: if the new file is reported as damaged too, the database stays closed
    // rather than files being moved in a loop.
    OpenDb(again);
    if (!again.empty()) CloseDb();
}

LocalNotificationScheduler::~LocalNotificationScheduler() {
    CloseDb();
}

NotificationChannel LocalNotificationScheduler::GetNotificationChannel(const std::string& id) {
    NotificationChannel none;
    // Prepared on first use and kept until CloseDb, which nulls it; after SetAside the next call
    // prepares it again on the new file.
    if (!channelQuery_ && db_)
        sqlite3_prepare_v3(db_, "SELECT record FROM channels WHERE id = ?", -1, SQLITE_PREPARE_PERSISTENT,
                           &channelQuery_, nullptr);
    if (!channelQuery_) return none;
    sqlite3_bind_text(channelQuery_, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    std::string record;
    if (sqlite3_step(channelQuery_) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(channelQuery_, 0);
        // Copied now, because SQLite's pointer is no longer valid after the reset below.
        record = text ? reinterpret_cast<const char*>(text) : "";
    }
    // Reset at once: the read holds no lock between frames.
    sqlite3_reset(channelQuery_);
    // No row and an empty record both give a channel with an empty id, which means no such
    // channel.
    if (record.empty()) return none;
    std::string bad;
    auto channel = ChannelFromRecord(id, record, bad);
    if (!channel) {
        // One unusable record moves the whole file aside, scheduled notifications included. The
        // caller sees the channel as unregistered.
        SetAside("channel " + Engine::TextPrefix(id, 40) + ": " + bad);
        return none;
    }
    return *channel;
}

// Registering an existing id replaces its record whole. The id lives in its own column, not in the
// JSON, and the keys written here must match those ChannelFromRecord reads.
void LocalNotificationScheduler::RegisterNotificationChannel(const NotificationChannel& c) {
    if (c.id.empty()) return;
    const nlohmann::json j = {{"name", c.name},
                              {"description", c.description},
                              {"importance", c.importance},
                              {"canBypassDnd", c.canBypassDnd},
                              {"canShowBadge", c.canShowBadge},
                              {"enableLights", c.enableLights},
                              {"enableVibration", c.enableVibration},
                              {"lockScreenVisibility", c.lockScreenVisibility},
                              {"vibrationPattern", c.vibrationPattern}};
    Statement st(db_, "INSERT OR REPLACE INTO channels(id, record) VALUES(?, ?)");
    if (!st) return;
    st.Text(1, c.id);
    // Invalid UTF-8 is written as the replacement character; the default handler would throw.
    st.Text(2, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        Engine::Log::Error(std::string("Notification channel not registered: ") + sqlite3_errmsg(db_));
}

int LocalNotificationScheduler::SendNotification(const LocalNotification& n, const std::string& channelId) {
    // `shown` is left at its default of 0, which TakeDelivered looks for. The channel id is stored
    // as given, without checking that it is registered.
    Statement st(db_, "INSERT INTO notifications(channel, title, text, fire_time) VALUES(?, ?, ?, ?)");
    if (!st) return 0;
    st.Text(1, channelId);
    st.Text(2, n.title);
    st.Text(3, n.text);
    st.Text(4, n.fireTime.ToString());
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        Engine::Log::Error(std::string("Notification not scheduled: ") + sqlite3_errmsg(db_));
        return 0;
    }
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    return id > 0 && id <= INT32_MAX ? static_cast<int>(id) : 0;
}

NotificationStatus LocalNotificationScheduler::CheckScheduledNotificationStatus(int id) {
    if (!statusQuery_ && db_)
        sqlite3_prepare_v3(db_, "SELECT fire_time FROM notifications WHERE id = ?", -1,
                           SQLITE_PREPARE_PERSISTENT, &statusQuery_, nullptr);
    if (!statusQuery_) return NotificationStatus::Unavailable;
    std::optional<LocalDateTime> fire;
    sqlite3_bind_int64(statusQuery_, 1, id);
    if (sqlite3_step(statusQuery_) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statusQuery_, 0);
        fire = LocalDateTime::Parse(text ? reinterpret_cast<const char*>(text) : "");
    }
    // Reset at once: the read holds no lock between frames.
    sqlite3_reset(statusQuery_);
    if (!fire) return NotificationStatus::Unknown;
    // The fire time itself already counts as delivered: for 09:00:00, 08:59:59 is Scheduled and
    // 09:00:00 is Delivered. TakeDelivered's `<=` draws the same line.
    return clock_.Now() < *fire ? NotificationStatus::Scheduled : NotificationStatus::Delivered;
}

void LocalNotificationScheduler::BeginBatch() {
    // The depth is raised even without a database, so that each EndBatch still finds its
    // BeginBatch.
    if (batchDepth_++ > 0 || !db_) return;
    // With no waiting time, BEGIN IMMEDIATE fails at once if another connection holds the write
    // lock. Taking that lock up front spares the batch's later writes from having to obtain it.
    // The normal wait is restored whatever the outcome.
    sqlite3_busy_timeout(db_, 0);
    inTransaction_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db_, BUSY_WAIT_MS);
}

void LocalNotificationScheduler::EndBatch() {
    // Only the outermost end commits: two nested batches take the depth through 1, 2, 1, 0. A call
    // without a matching begin is ignored.
    if (batchDepth_ == 0 || --batchDepth_ > 0 || !inTransaction_) return;
    inTransaction_ = false;
    // A statement that failed may have ended the transaction already.
    if (sqlite3_get_autocommit(db_)) return;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Engine::Log::Error(std::string("Notifications not kept: ") + sqlite3_errmsg(db_));
        // A failed COMMIT can leave the transaction open, and later statements would then join it.
        // The error is logged first because this call overwrites the message.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// The SQL must return id, channel, title, text and fire_time in that order. `bound` fills its
// single parameter; an empty one means the SQL has none.
std::vector<LocalNotificationScheduler::Stored> LocalNotificationScheduler::Select(const char* sql,
                                                                                   const std::string& bound) {
    std::vector<Stored> out;
    Statement st(db_, sql);
    if (!st) return out;
    if (!bound.empty()) st.Text(1, bound);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        Stored s;
        s.id = sqlite3_column_int(st.get(), 0);
        s.channel = st.ColumnText(1);
        s.notification.title = st.ColumnText(2);
        s.notification.text = st.ColumnText(3);
        // A fire time that does not parse becomes 1970-01-01 00:00:00, so the row is still
        // returned.
        s.notification.fireTime = LocalDateTime::Parse(st.ColumnText(4)).value_or(LocalDateTime{});
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<LocalNotificationScheduler::Stored> LocalNotificationScheduler::All() {
    // Shown notifications are included; equal fire times are ordered by id.
    return Select("SELECT id, channel, title, text, fire_time FROM notifications ORDER BY fire_time, id", {});
}

std::vector<LocalNotificationScheduler::Stored> LocalNotificationScheduler::TakeDelivered() {
    // Fire times are stored as sortable text, so "passed" is a text comparison.
    const std::string now = clock_.Now().ToString();
    auto due = Select(
        "SELECT id, channel, title, text, fire_time FROM notifications WHERE shown = 0 AND fire_time <= ? "
        "ORDER BY fire_time, id",
        now);
    // Uses the same `now` as the query above: a fresh reading could mark a notification that fell
    // due in between without returning it.
    Statement st(db_, "UPDATE notifications SET shown = 1 WHERE shown = 0 AND fire_time <= ?");
    if (st) {
        st.Text(1, now);
        sqlite3_step(st.get());
    }
    return due;
}

DesktopNotifier::DesktopNotifier(LocalNotificationScheduler& scheduler, bool useSystemNotifier)
    : scheduler_(scheduler), notifySend_(useSystemNotifier ? FindOnPath("notify-send") : std::string()) {}

DesktopNotifier::~DesktopNotifier() {
    // Blocks until each remaining helper has exited, so none is left as a zombie.
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
}

int DesktopNotifier::Poll() {
    // Reap the helpers that have finished without waiting for the others.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    const auto due = scheduler_.TakeDelivered();
    for (const auto& s : due) {
        const LocalNotification& n = s.notification;
        Engine::Log::Info("Reminder: " + n.title + " - " + n.text);
        if (notifySend_.empty()) continue;
        // No shell: the texts are single arguments, "--" ends the options so a title starting with
        // a dash stays a title.
        std::vector<std::string> args = {notifySend_, "--app-name=Blendora", "--", n.title, n.text};
        // The pointers refer to the strings in `args`, which must stay unchanged until the spawn;
        // the null pointer marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, notifySend_.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
            children_.push_back(pid);
        } else {
            Engine::Log::Error("notify-send could not be started");
        }
    }
    // Counts the reminders taken, whether or not a helper could be started for them.
    return static_cast<int>(due.size());
}

UnavailableNotificationScheduler::UnavailableNotificationScheduler(const std::string& why) {
    Engine::Log::Info("Reminders are off: " + why);
}

std::unique_ptr<NotificationScheduler> DeviceNotificationScheduler(const std::string& folder,
                                                                   const LocalClock& clock) {
#ifdef __EMSCRIPTEN__
    (void)folder;
    (void)clock;
    return std::make_unique<UnavailableNotificationScheduler>(Web::NotificationsOffered());
#else
    // The scheduler keeps a reference to the clock, so the clock must outlive it.
    return std::make_unique<LocalNotificationScheduler>(folder, clock);
#endif
}

}  // namespace Sdk
