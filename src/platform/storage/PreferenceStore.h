#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Storage {

// One wait for another program that holds a database: it starts at the first refusal and ends
// `budget` later; then nothing waits until it is started anew.
struct HeldWait {
    std::chrono::milliseconds budget;
    bool started = false;
    bool spent = false;
    std::chrono::steady_clock::time_point ends{};
};
// Sleeps a moment and says whether to try again (the wait has time left).
bool WaitOnce(HeldWait& wait);

// The key-value preference store: strings and integers by key in SQLite
// (table prefs(key TEXT PRIMARY KEY, value)). Writes collect in an open transaction; Flush commits
// it, so a flushed change is on disk and an unflushed one is lost with the process. From its first
// write the store commits to a write-ahead log beside the file (prefs.db-wal, synced once per
// commit); a closed store leaves prefs.db alone again, in the plain rollback mode.
class PreferenceStore {
  public:
    // How long the store waits for another connection that holds the database. It waits once:
    // while the other goes on holding it, further reads and writes are refused at once (reads
    // report Busy), until one gets through again.
    static constexpr int DEFAULT_BUSY_WAIT_MS = 2000;

    // Opens (creating when needed) <folder>/prefs.db. A file that is not a database (garbage, a
    // truncated copy) is renamed to prefs.db.damaged-<UTC time>, one error line says where, and a
    // new store is made. A database held by another connection past the busy wait still opens:
    // its reads then report Busy. Returns nullptr and logs an error line when the database
    // cannot be opened at all (missing folder).
    static constexpr const char* FILE_NAME = "prefs.db";
    static std::unique_ptr<PreferenceStore> Open(const std::string& folder,
                                                 int busyWaitMs = DEFAULT_BUSY_WAIT_MS);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // What a read found. Only Absent means that nothing is stored; Busy and Error are read
    // failures (another connection holds the database, I/O error, ...) and say nothing about the
    // stored value.
    enum class ReadStatus { Text, Absent, NotText, Busy, Error };
    struct Read {
        ReadStatus status = ReadStatus::Error;
        std::string value;  // the text; for NotText the value as SQLite renders it as text
        std::string error;  // why the read failed
    };
    Read ReadString(const std::string& key) const;
    // Keys that start with `prefix`, sorted.
    std::vector<std::string> KeysWithPrefix(const std::string& prefix) const;

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    std::int64_t GetInt(const std::string& key, std::int64_t fallback = 0) const;
    // Setters and deletes return false (and log) when the database refuses the write.
    bool SetString(const std::string& key, const std::string& value);
    bool SetInt(const std::string& key, std::int64_t value);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();
    // Commits pending writes. False when the commit failed (read-only folder, full disk); the
    // pending writes are then rolled back and logged. A prefs.db deleted while open is noticed
    // here: one error line says so and what the store held goes into a new prefs.db with them. Inside a Batch
    // the commit waits for the batch's end.
    bool Flush();

    // While a batch lives (a scene load), the store's reads and writes share one transaction: the
    // reads take no lock each, and the flushes asked for become one commit when the batch ends, a
    // failed one counted as a lost save. When another connection holds the store the batch does
    // not wait for it: reads and writes then go on one by one as outside a batch. Batches nest.
    class Batch {
      public:
        explicit Batch(PreferenceStore& store) : store_(store) { store_.BeginBatch(); }
        ~Batch() { store_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PreferenceStore& store_;
    };

    const std::string& FilePath() const { return path_; }

    // Saves of the player's state that did not reach the disk in this run (the game says so once
    // on screen).
    void ReportLostSave() { ++lostSaves_; }
    int LostSaves() const;
    // Commits that reached the file since the store was opened.
    std::uint64_t Commits() const { return commits_; }
    // Runs right before every commit (a replay's recorder flushes its file then).
    void SetCommitListener(std::function<void()> listener) { commitListener_ = std::move(listener); }

    // A text the run must not lose while the disk refuses it: kept in memory under `key` until a
    // commit that wrote exactly this text succeeds. A newer text for the key replaces it.
    void KeepUntilSaved(const std::string& key, std::string text) { unsaved_[key] = std::move(text); }
    // The kept text of `key` that has not reached the disk yet, or nullptr.
    const std::string* Unsaved(const std::string& key) const {
        auto it = unsaved_.find(key);
        return it == unsaved_.end() ? nullptr : &it->second;
    }
    bool HasUnsaved() const { return !unsaved_.empty(); }
    // Writes every kept text again and flushes; true when none is left unsaved.
    bool SaveUnsaved();

    // Pages the write-ahead log takes before they are copied into prefs.db (about 125 saves) and
    // the next commit writes the log from its top again. The log grows with its frames only, and
    // is trimmed back to that size after a copy (SQLite's journal_size_limit). A commit the disk
    // has no room for is tried once more after the log has been copied into prefs.db and
    // emptied, so a save that fits the disk's free space succeeds.
    static constexpr int LOG_PAGES = 250;

    // Only Open can make the token.
    class Token {
        Token() = default;
        friend class PreferenceStore;
    };
    PreferenceStore(Token, sqlite3* db, std::string path, int busyWaitMs);

  private:
    // The statements of every read and write, prepared once and reused.
    enum Sql { SELECT_VALUE, SELECT_ONE, UPSERT, DELETE_KEY, SELECT_PREFIX, SQL_COUNT };
    sqlite3_stmt* Prepared(Sql sql) const;
    bool BeginIfNeeded();
    // The writes of the open transaction, in order: what a commit retried after a full disk
    // writes again.
    struct Write {
        enum Kind { TEXT, INTEGER, DELETE, DELETE_ALL } kind;
        std::string key;
        std::string text;
        std::int64_t integer = 0;
    };
    bool Apply(const Write& write);
    bool Record(Write write);
    void EndTransaction(bool committed = false);
    bool RetryAfterEmptyingTheLog();
    void Close();
    // prefs.db was deleted while open (its writes would go into a file no one can find).
    bool FileGone() const;
    bool WriteNewFile();
    bool EnsureTable() const;
    bool Exec(const char* sql);
    void BeginBatch();
    void EndBatch();
    bool Commit();
    void UseWriteAheadLog();

    sqlite3* db_;
    std::string path_;
    int busyWaitMs_;
    mutable sqlite3_stmt* statements_[SQL_COUNT] = {};
    bool inTransaction_ = false;
    bool wrote_ = false;  // the open transaction holds writes
    int batchDepth_ = 0;
    bool flushWanted_ = false;
    mutable bool tableReady_ = false;
    int lostSaves_ = 0;
    std::uint64_t commits_ = 0;
    std::function<void()> commitListener_;
    // The one wait for another program that holds the store (see DEFAULT_BUSY_WAIT_MS).
    static int OnBusy(void* self, int count);
    void Reached(bool write) const;
    bool writing_ = false;  // the statement running takes the write lock
    bool noWait_ = false;
    mutable HeldWait wait_{std::chrono::milliseconds(busyWaitMs_)};
    mutable bool readWaitSpent_ = false;
    mutable bool writeWaitSpent_ = false;
    bool wal_ = false;  // commits go to the write-ahead log prefs.db-wal
    std::vector<Write> writes_;
    std::map<std::string, std::string> unsaved_;  // kept texts not yet on disk
    std::set<std::string> unsavedWritten_;        // ... written by the open transaction
};

// The current UTC time as "YYYYMMDDTHHMMSS.mmmZ" (sorts by time), for names of kept copies.
std::string UtcStamp();
// Moves a damaged database file (and its journal or write-ahead log) to
// <path>.damaged-<UTC time>; the new name, or "" on failure.
std::string MoveAside(const std::string& path);

// The persistent data folder: where the store and other saved files live.
class DataFolder {
  public:
    explicit DataFolder(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    bool FileExists(const std::string& name) const;
    // Writes the whole file through a temporary file and a rename; false on failure.
    bool WriteAllBytes(const std::string& name, const std::string& bytes) const;
    // The user's data folder ($XDG_DATA_HOME/blendora or ~/.local/share/blendora).
    static std::string DefaultPath();
    // Creates the folder and its parents; false when it cannot be created, with the system's
    // reason in `why` ("Permission denied", "File name too long", ...).
    static bool Ensure(const std::string& path, std::string* why = nullptr);

  private:
    std::string path_;
};

}  // namespace Storage
