#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace Storage {

// The key-value preference store: strings and integers by key in SQLite
// (table prefs(key TEXT PRIMARY KEY, value)). Writes collect in an open transaction; Flush commits
// it, so a flushed change is on disk and an unflushed one is lost with the process.
class PreferenceStore {
  public:
    // Opens (creating when needed) <folder>/prefs.db. Returns nullptr and logs an error line when
    // the database cannot be opened.
    static std::unique_ptr<PreferenceStore> Open(const std::string& folder);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    std::int64_t GetInt(const std::string& key, std::int64_t fallback = 0) const;
    // Setters and deletes return false (and log) when the database refuses the write.
    bool SetString(const std::string& key, const std::string& value);
    bool SetInt(const std::string& key, std::int64_t value);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();
    // Commits pending writes. False when the commit failed (read-only folder, full disk); the
    // pending writes are then rolled back and logged.
    bool Flush();

    const std::string& FilePath() const { return path_; }

    // Only Open can make the token.
    class Token {
        Token() = default;
        friend class PreferenceStore;
    };
    PreferenceStore(Token, sqlite3* db, std::string path);

  private:
    bool BeginIfNeeded();
    bool Exec(const char* sql);

    sqlite3* db_;
    std::string path_;
    bool inTransaction_ = false;
};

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
    // Creates the folder and its parents; false when it cannot be created.
    static bool Ensure(const std::string& path);

  private:
    std::string path_;
};

}  // namespace Storage
