#include "platform/storage/PreferenceStore.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/engine/FrameWork.h"
#include "platform/engine/Log.h"

namespace Storage {

bool WaitOnce(HeldWait& wait) {
    if (wait.spent) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!wait.started) {
        wait.started = true;
        wait.ends = now + wait.budget;
    }
    if (now >= wait.ends) {
        wait.spent = true;
        return false;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(5), wait.ends - now));
    return true;
}

namespace {

// One use of a kept statement: reset when the use ends, so the read it made holds no lock.
class Use {
  public:
    explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Use() {
        if (!stmt_) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

  private:
    sqlite3_stmt* stmt_;
};

}  // namespace

namespace {

constexpr const char* CREATE_TABLE = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)";

bool IsBusy(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int WaitAtOpen(void* wait, int) {
    return WaitOnce(*static_cast<HeldWait*>(wait)) ? 1 : 0;
}

// Runs the integrity check; SQLITE_CORRUPT when the file answers but is damaged.
int QuickCheck(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const std::string result = text ? text : "";
            rc = result == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
            if (rc != SQLITE_OK) why = result.substr(0, 120);
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK && why.empty()) why = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc;
}

// The journal mode of the connection ("wal", "persist", ...), or "" when it cannot be read.
std::string JournalMode(sqlite3* db, const char* set = nullptr) {
    const std::string sql = set ? std::string("PRAGMA journal_mode=") + set : "PRAGMA journal_mode";
    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (text) mode = text;
    }
    sqlite3_finalize(st);
    return mode;
}

}  // namespace

std::string MoveAside(const std::string& path) {
    const std::string target = path + ".damaged-" + UtcStamp();
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) return {};
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, target + suffix, ignored);
    }
    return target;
}

std::string UtcStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& folder, int busyWaitMs) {
    const std::string path = folder + "/" + FILE_NAME;
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        const int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            Engine::Log::Error("Preference store " + path +
                               " cannot be opened: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
            sqlite3_close(db);
            return nullptr;
        }
        // Another program holding the file is waited for once, across the settings and the check.
        HeldWait wait{std::chrono::milliseconds(busyWaitMs)};
        sqlite3_busy_handler(db, &WaitAtOpen, &wait);
        // Every commit reaches the disk before it returns, in either journal mode (the build's
        // default for the write-ahead log could be weaker).
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("PRAGMA wal_autocheckpoint=" + std::to_string(LOG_PAGES)).c_str(), nullptr, nullptr,
                     nullptr);
        // A log that grew past its usual size (a long transaction) goes back to it after a copy.
        sqlite3_exec(db,
                     ("PRAGMA journal_size_limit=" + std::to_string(LOG_PAGES * (4096 + 24) + 32)).c_str(),
                     nullptr, nullptr, nullptr);
        std::string why;
        int check = QuickCheck(db, why);
        bool tableReady = false;
        if (check == SQLITE_OK) {
            check = sqlite3_exec(db, CREATE_TABLE, nullptr, nullptr, nullptr);
            if (check != SQLITE_OK) why = sqlite3_errmsg(db);
            tableReady = check == SQLITE_OK;
        }
        if (IsDamage(check) && attempt == 0) {
            // Closing must not copy a write-ahead log into the damaged file: both go aside as found.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close(db);
            const std::string aside = MoveAside(path);
            if (aside.empty()) {
                Engine::Log::Error("Preference store " + path + " is damaged (" + why +
                                   ") and cannot be moved aside");
                return nullptr;
            }
            Engine::Log::Error("Preference store " + path + " is damaged (" + why + "); moved it to " +
                               aside + " and starting with a new store");
            continue;
        }
        if (IsBusy(check)) {
            // Another program holds the file: reads report Busy until it lets go.
            // (the reader of a value says so in its own error line).
            Engine::Log::Info("Preference store " + path + " is held by another program (" + why + ")");
        } else if (check != SQLITE_OK) {
            Engine::Log::Error("Preference store " + path + " cannot be opened: " + why);
            sqlite3_close(db);
            return nullptr;
        }
        auto store = std::make_unique<PreferenceStore>(Token{}, db, path, busyWaitMs);
        store->tableReady_ = tableReady;
        // The check above has waited for it already: nothing else waits until it lets go.
        if (IsBusy(check)) store->readWaitSpent_ = store->writeWaitSpent_ = true;
        // A store left in the write-ahead mode (the game ended without closing it) stays in it;
        // otherwise it keeps its rollback journal between commits until its first write.
        store->wal_ = JournalMode(db) == "wal";
        if (!store->wal_) sqlite3_exec(db, "PRAGMA journal_mode=PERSIST", nullptr, nullptr, nullptr);
        return store;
    }
    return nullptr;
}

bool PreferenceStore::EnsureTable() const {
    if (tableReady_) return true;
    tableReady_ = sqlite3_exec(db_, CREATE_TABLE, nullptr, nullptr, nullptr) == SQLITE_OK;
    return tableReady_;
}

PreferenceStore::Read PreferenceStore::ReadString(const std::string& key) const {
    Read read;
    EnsureTable();
    const Use use(Prepared(SELECT_VALUE));
    sqlite3_stmt* st = use.get();
    int rc = st ? SQLITE_OK : sqlite3_errcode(db_);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) Reached(false);
    if (rc == SQLITE_ROW) {
        const int type = sqlite3_column_type(st, 0);
        if (type == SQLITE_NULL) {
            read.status = ReadStatus::NotText;
            read.value = "null";
        } else {
            // Text as stored; a blob's bytes; a number as SQLite writes it.
            const void* bytes = type == SQLITE_BLOB ? sqlite3_column_blob(st, 0) : sqlite3_column_text(st, 0);
            const int size = sqlite3_column_bytes(st, 0);
            if (bytes) read.value.assign(static_cast<const char*>(bytes), static_cast<size_t>(size));
            read.status = type == SQLITE_TEXT ? ReadStatus::Text : ReadStatus::NotText;
        }
    } else if (rc == SQLITE_DONE) {
        read.status = ReadStatus::Absent;
    } else {
        read.status = IsBusy(rc) ? ReadStatus::Busy : ReadStatus::Error;
        read.error = sqlite3_errmsg(db_);
    }
    return read;
}

std::vector<std::string> PreferenceStore::KeysWithPrefix(const std::string& prefix) const {
    std::vector<std::string> keys;
    EnsureTable();
    const Use st(Prepared(SELECT_PREFIX));
    if (!st) return keys;
    sqlite3_bind_text(st.get(), 1, prefix.c_str(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st.get(), 2, static_cast<int>(prefix.size()));
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        if (text) keys.emplace_back(text);
    }
    return keys;
}

PreferenceStore::PreferenceStore(Token, sqlite3* db, std::string path, int busyWaitMs)
    : db_(db), path_(std::move(path)), busyWaitMs_(busyWaitMs) {
    sqlite3_busy_handler(db_, &PreferenceStore::OnBusy, this);
}

int PreferenceStore::OnBusy(void* self, int) {
    PreferenceStore& s = *static_cast<PreferenceStore*>(self);
    bool& spent = s.writing_ ? s.writeWaitSpent_ : s.readWaitSpent_;
    if (s.noWait_ || spent) return 0;
    if (WaitOnce(s.wait_)) return 1;
    // Reads held means writes are held too.
    s.writeWaitSpent_ = true;
    if (!s.writing_) s.readWaitSpent_ = true;
    return 0;
}

void PreferenceStore::Reached(bool write) const {
    wait_.started = wait_.spent = false;
    readWaitSpent_ = false;
    if (write) writeWaitSpent_ = false;
}

PreferenceStore::~PreferenceStore() {
    Close();
}

void PreferenceStore::Close() {
    if (!db_) return;
    // Writes that were never flushed are dropped, as when the process ends.
    if (inTransaction_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    for (sqlite3_stmt*& st : statements_) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    // A closed store leaves prefs.db alone in its folder, in the plain rollback mode: the log is
    // copied into it and removed, or the kept journal goes (unless another program holds the
    // file now; that is not waited for, and the last one to close it removes the log).
    noWait_ = true;
    Exec("PRAGMA journal_mode=DELETE");
    sqlite3_close(db_);
    db_ = nullptr;
    noWait_ = false;
}

bool PreferenceStore::FileGone() const {
    struct stat info {};
    return ::stat(path_.c_str(), &info) != 0 && errno == ENOENT;
}

bool PreferenceStore::WriteNewFile() {
    // What the deleted file held (its last commit) goes into a new file beside it, which takes
    // the deleted one's place; the open transaction's writes go again into the new store.
    Engine::Log::Error("Preference store " + path_ +
                       " was deleted while the game ran; writing what it held to a new store");
    std::vector<Write> writes = std::move(writes_);
    const std::set<std::string> unsavedWritten = unsavedWritten_;
    if (inTransaction_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    EndTransaction();
    const std::string fresh = path_ + ".new";
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
    sqlite3_stmt* st = nullptr;
    bool copied = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &st, nullptr) == SQLITE_OK;
    if (copied) {
        sqlite3_bind_text(st, 1, fresh.c_str(), -1, SQLITE_TRANSIENT);
        copied = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    if (!copied) {
        Engine::Log::Error("Preference store " + path_ +
                           ": no new store could be written: " + sqlite3_errmsg(db_));
        std::filesystem::remove(fresh, ec);
        return false;
    }
    // Out of the write-ahead mode, the deleted file's log and index leave the folder (they must not
    // be read as the new file's); the connection stays until the new store is open.
    noWait_ = true;
    Exec("PRAGMA journal_mode=DELETE");
    noWait_ = false;
    wal_ = false;
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    std::filesystem::rename(fresh, path_, ec);
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    auto reopened = ec ? nullptr : Open(folder, busyWaitMs_);
    if (!reopened) {
        Engine::Log::Error("Preference store " + path_ + ": the new store cannot be opened");
        return false;
    }
    Close();
    std::swap(db_, reopened->db_);
    wal_ = reopened->wal_;
    tableReady_ = reopened->tableReady_;
    sqlite3_busy_handler(db_, &PreferenceStore::OnBusy, this);
    if (!BeginIfNeeded()) return false;
    for (const Write& w : writes)
        if (!Apply(w)) return false;
    writes_ = std::move(writes);
    unsavedWritten_ = unsavedWritten;
    wrote_ = !writes_.empty();
    return true;
}

void PreferenceStore::UseWriteAheadLog() {
    if (wal_) return;
#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for the log's index: the rollback journal
    // it is (a commit is then copied to IndexedDB whole).
    return;
#endif
    // A commit then syncs only the log it appended to; the log is copied into prefs.db now and
    // then (every thousand pages) and when the store closes. Changing the mode needs the file to
    // itself: while another program has it open the store goes on with its rollback journal and
    // tries again at its next write.
    noWait_ = true;
    wal_ = JournalMode(db_, "WAL") == "wal";
    noWait_ = false;
}

sqlite3_stmt* PreferenceStore::Prepared(Sql sql) const {
    static constexpr const char* TEXT[SQL_COUNT] = {
        "SELECT value FROM prefs WHERE key = ?1",
        "SELECT 1 FROM prefs WHERE key = ?1",
        "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)",
        "DELETE FROM prefs WHERE key = ?1",
        "SELECT key FROM prefs WHERE substr(key, 1, ?2) = ?1 ORDER BY key",
    };
    // Prepared on first use; one that cannot be prepared yet (no table) is tried again next time.
    sqlite3_stmt*& st = statements_[sql];
    if (!st) sqlite3_prepare_v3(db_, TEXT[sql], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    return st;
}

bool PreferenceStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PreferenceStore::BeginIfNeeded() {
    // SQLite may end a transaction by itself after some errors.
    if (inTransaction_ && sqlite3_get_autocommit(db_)) EndTransaction();
    if (inTransaction_) return true;
    EnsureTable();
    UseWriteAheadLog();
    // Another program that holds the store is waited for once; while it goes on holding it,
    // writes are refused at once, and only the first refusal is said.
    const bool known = writeWaitSpent_;
    writing_ = true;
    const bool begun = Exec("BEGIN IMMEDIATE");
    writing_ = false;
    if (!begun) {
        if (!known || !IsBusy(sqlite3_errcode(db_)))
            Engine::Log::Error("Preference store " + path_ +
                               ": cannot start a write: " + sqlite3_errmsg(db_));
        return false;
    }
    Reached(true);
    inTransaction_ = true;
    wrote_ = false;
    unsavedWritten_.clear();  // a transaction SQLite rolled back by itself took them along
    return true;
}

void PreferenceStore::BeginBatch() {
    if (batchDepth_++ > 0) return;
    if (inTransaction_ && sqlite3_get_autocommit(db_)) EndTransaction();
    // Writes still pending hold a transaction already: the batch goes on in it.
    if (inTransaction_) return;
    EnsureTable();
    UseWriteAheadLog();
    // A store held by another connection is not waited for here; the reads wait for it then.
    noWait_ = true;
    if (Exec("BEGIN IMMEDIATE")) {
        Reached(true);
        inTransaction_ = true;
        wrote_ = false;
    }
    noWait_ = false;
}

void PreferenceStore::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    const bool flush = flushWanted_;
    flushWanted_ = false;
    if (inTransaction_ && sqlite3_get_autocommit(db_)) EndTransaction();
    if (!inTransaction_) return;
    if (flush) {
        if (!Commit()) {
            Engine::Log::Error("Preference store " + path_ +
                               ": the saves asked for while the scene loaded were not saved");
            ReportLostSave();
        }
        return;
    }
    // A transaction that only read ends here; writes nobody flushed stay pending, as outside a batch.
    if (!wrote_) {
        Exec("ROLLBACK");
        EndTransaction();
    }
}

bool PreferenceStore::HasKey(const std::string& key) const {
    const Use st(Prepared(SELECT_ONE));
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
    const Use st(Prepared(SELECT_VALUE));
    if (!st) return fallback;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) != SQLITE_TEXT)
        return fallback;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    const int bytes = sqlite3_column_bytes(st.get(), 0);
    return text ? std::string(text, static_cast<size_t>(bytes)) : fallback;
}

std::int64_t PreferenceStore::GetInt(const std::string& key, std::int64_t fallback) const {
    const Use st(Prepared(SELECT_VALUE));
    if (!st) return fallback;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER)
        return fallback;
    return sqlite3_column_int64(st.get(), 0);
}

bool PreferenceStore::Apply(const Write& w) {
    if (w.kind == Write::DELETE_ALL) return Exec("DELETE FROM prefs");
    const Use st(Prepared(w.kind == Write::DELETE ? DELETE_KEY : UPSERT));
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, w.key.c_str(), static_cast<int>(w.key.size()), SQLITE_TRANSIENT);
    if (w.kind == Write::TEXT)
        sqlite3_bind_text(st.get(), 2, w.text.c_str(), static_cast<int>(w.text.size()), SQLITE_TRANSIENT);
    else if (w.kind == Write::INTEGER)
        sqlite3_bind_int64(st.get(), 2, w.integer);
    return sqlite3_step(st.get()) == SQLITE_DONE;
}

bool PreferenceStore::Record(Write w) {
    if (!BeginIfNeeded()) return false;
    if (Apply(w)) {
        if (w.kind == Write::TEXT)
            if (const std::string* kept = Unsaved(w.key); kept && *kept == w.text)
                unsavedWritten_.insert(w.key);
        writes_.push_back(std::move(w));
        return wrote_ = true;
    }
    const char* what = w.kind == Write::DELETE_ALL ? "cannot delete all keys"
                       : w.kind == Write::DELETE   ? "cannot delete '"
                                                   : "cannot write '";
    const std::string key = w.kind == Write::DELETE_ALL ? std::string() : w.key + "'";
    Engine::Log::Error("Preference store " + path_ + ": " + what + key + ": " + sqlite3_errmsg(db_));
    return false;
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    return Record({Write::TEXT, key, value, 0});
}

bool PreferenceStore::SetInt(const std::string& key, std::int64_t value) {
    return Record({Write::INTEGER, key, {}, value});
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    return Record({Write::DELETE, key, {}, 0});
}

bool PreferenceStore::DeleteAll() {
    return Record({Write::DELETE_ALL, {}, {}, 0});
}

void PreferenceStore::EndTransaction(bool committed) {
    // Texts kept until saved are saved once a commit that wrote them has succeeded.
    if (committed)
        for (const std::string& key : unsavedWritten_) unsaved_.erase(key);
    unsavedWritten_.clear();
    inTransaction_ = false;
    writes_.clear();
}

bool PreferenceStore::Flush() {
    if (inTransaction_ && sqlite3_get_autocommit(db_)) {
        // SQLite already rolled the transaction back after a failed write.
        EndTransaction();
        Engine::Log::Error("Preference store " + path_ + ": pending changes were lost after a failed write");
        return false;
    }
    if (!inTransaction_) return true;
    if (batchDepth_ > 0) {
        flushWanted_ = true;
        return true;
    }
    return Commit();
}

bool PreferenceStore::Commit() {
    const Engine::FrameWork::Timer timer(Engine::FrameWork::Save);
    if (FileGone() && !WriteNewFile()) {
        if (inTransaction_ && db_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
        EndTransaction();
        return false;
    }
    // Before the commit: once SQLite has written its log the save is there for the next start,
    // even if the process is killed while the disk syncs.
    if (commitListener_) commitListener_();
    writing_ = true;
    const bool committed = Exec("COMMIT");
    writing_ = false;
    if (committed) {
        ++commits_;
        EndTransaction(true);
#ifdef __EMSCRIPTEN__
        // The folder lives in memory until it is written to IndexedDB; a failed write shows as a
        // lost save.
        Web::SyncDataFolder();
#endif
        return true;
    }
    const int rc = sqlite3_extended_errcode(db_);
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    inTransaction_ = false;
    // No room: the disk is full, or the log may grow no further (a file-size limit).
    const bool noRoom = (rc & 0xFF) == SQLITE_FULL || rc == SQLITE_IOERR_WRITE;
    if (noRoom && RetryAfterEmptyingTheLog()) return true;
    writes_.clear();
    unsavedWritten_.clear();
    Engine::Log::Error("Preference store " + path_ + ": cannot save changes: " + why);
    return false;
}

bool PreferenceStore::RetryAfterEmptyingTheLog() {
    // The log holds every commit since its last copy into prefs.db: copied and cut to nothing, its
    // room is the disk's again, and the writes go again as one commit.
    if (!wal_ || writes_.empty()) return false;
    if (!Exec("PRAGMA wal_checkpoint(TRUNCATE)")) return false;
    std::vector<Write> writes = std::move(writes_);
    writes_.clear();
    if (!Exec("BEGIN IMMEDIATE")) return false;
    inTransaction_ = true;
    bool ok = true;
    for (const Write& w : writes) ok = ok && Apply(w);
    if (ok && Exec("COMMIT")) {
        ++commits_;
        EndTransaction(true);
        return true;
    }
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    EndTransaction();
    return false;
}

bool PreferenceStore::SaveUnsaved() {
    if (unsaved_.empty()) return true;
    const auto kept = unsaved_;
    for (const auto& [key, text] : kept)
        if (!SetString(key, text)) return false;
    return Flush() && unsaved_.empty();
}

// ---- DataFolder ----

bool DataFolder::FileExists(const std::string& name) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(File(name), ec);
}

bool DataFolder::WriteAllBytes(const std::string& name, const std::string& bytes) const {
    const std::string target = File(name);
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    bool ok = true;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

int PreferenceStore::LostSaves() const {
#ifdef __EMSCRIPTEN__
    return lostSaves_ + Web::FailedSyncs();
#else
    return lostSaves_;
#endif
}

std::string DataFolder::DefaultPath() {
#ifdef __EMSCRIPTEN__
    // Mounted on IndexedDB by the page before the game starts.
    return "/data";
#endif
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/blendora";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/blendora";
    return "blendora-data";
}

bool DataFolder::Ensure(const std::string& path, std::string* why) {
    std::error_code made;
    std::filesystem::create_directories(path, made);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    if (why) *why = made ? made.message() : (ec ? ec.message() : std::string("not a folder"));
    return false;
}

}  // namespace Storage
