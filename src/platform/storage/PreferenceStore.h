#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Storage {

// The key-value preference store: strings and integers by key in SQLite
// (table prefs(key TEXT PRIMARY KEY, value)). Writes collect in an open transaction; Flush commits
// it, so a flushed change is on disk and an unflushed one is lost with the process. From its first
// write the store commits to a write-ahead log beside the file (prefs.db-wal, synced once per
// commit); a closed store leaves prefs.db alone again, in the plain rollback mode.
class PreferenceStore {
  public:
    // How long a statement waits for another connection that holds the database.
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
    // pending writes are then rolled back and logged. Inside a Batch the commit waits for the
    // batch's end.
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

    // The stored state could not be read: nothing is written for the rest of the run, and the
    // writes that are refused are not logged again (one line already said why).
    void Withhold() { withheld_ = true; }
    bool Withheld() const { return withheld_; }

    // Pages the write-ahead log takes before they are copied into prefs.db (about 125 saves) and
    // the next commit writes the log from its top again. The log file is given that room with its
    // first write, so a commit's flush overwrites blocks the file has rather than growing it.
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
    void MakeLogRoom();  // once per open store, holding the write lock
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
    bool withheld_ = false;
    bool wal_ = false;                            // commits go to the write-ahead log prefs.db-wal
    bool logRoomMade_ = false;                    // the log has been given its LOG_PAGES of room
    std::map<std::string, std::string> unsaved_;  // kept texts not yet on disk
    std::set<std::string> unsavedWritten_;        // ... written by the open transaction
};

// The current UTC time as "YYYYMMDDTHHMMSS.mmmZ" (sorts by time), for names of kept copies.
std::string UtcStamp();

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
