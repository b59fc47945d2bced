#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace TestSupport {

// A second, plain SQLite connection to a prefs.db: writes values of any type under a key and holds
// the database locked, as another program would.
class RawDb {
  public:
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool Exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void CreateTable() { Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)"); }
    // Stores `bytes` as TEXT or as a BLOB.
    bool Put(const std::string& key, const std::string& bytes, bool blob = false) {
        CreateTable();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (blob)
            sqlite3_bind_blob(st, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(st, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    }
    bool PutInt(const std::string& key, std::int64_t value) {
        CreateTable();
        return Exec("INSERT OR REPLACE INTO prefs(key, value) VALUES('" + key + "', " +
                    std::to_string(value) + ")");
    }
    // Holds the whole database: no other connection can read until Release.
    bool Hold() { return Exec("BEGIN EXCLUSIVE") && Exec("UPDATE prefs SET key = key"); }
    bool Release() { return Exec("COMMIT"); }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace TestSupport
