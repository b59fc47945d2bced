#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/storage/PreferenceStore.h"
#include "support/DiskFull.h"
#include "support/EngineTestSupport.h"
#include "support/RawDb.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

using Storage::DataFolder;
using Storage::PreferenceStore;

TEST(PreferenceStore, FlushedWritesSurviveAReopenAndUnflushedOnesAreLost) {
    TestSupport::TempDir dir;
    {
        auto store = PreferenceStore::Open(dir.Path());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->FilePath(), dir.Path() + "/prefs.db");
        ASSERT_TRUE(store->SetString("PREFS", R"({"coins":10})"));
        ASSERT_TRUE(store->SetInt("slot", 7));
        // Reads see writes that are not yet committed.
        EXPECT_EQ(store->GetString("PREFS"), R"({"coins":10})");
        EXPECT_EQ(store->GetInt("slot"), 7);
        ASSERT_TRUE(store->Flush());
        ASSERT_TRUE(store->SetInt("slot", 8));
        ASSERT_TRUE(store->SetString("late", "x"));
    }  // closed without a flush
    auto store = PreferenceStore::Open(dir.Path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("PREFS"), R"({"coins":10})");
    EXPECT_EQ(store->GetInt("slot"), 7);
    EXPECT_FALSE(store->HasKey("late"));
    // Values keep their kind: an integer is no string and the reverse.
    EXPECT_EQ(store->GetString("slot", "none"), "none");
    EXPECT_EQ(store->GetInt("PREFS", -1), -1);
    EXPECT_EQ(store->GetInt("missing", 42), 42);
}

TEST(PreferenceStore, DeletesAreWritesToo) {
    TestSupport::TempDir dir;
    {
        auto store = PreferenceStore::Open(dir.Path());
        store->SetString("a", "1");
        store->SetString("b", "2");
        store->SetString("c", "3");
        ASSERT_TRUE(store->Flush());
        ASSERT_TRUE(store->DeleteKey("a"));
        EXPECT_FALSE(store->HasKey("a"));
        ASSERT_TRUE(store->DeleteKey("never-there"));
        ASSERT_TRUE(store->Flush());
    }
    {
        auto store = PreferenceStore::Open(dir.Path());
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("b"));
        ASSERT_TRUE(store->DeleteAll());
        ASSERT_TRUE(store->Flush());
    }
    auto store = PreferenceStore::Open(dir.Path());
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
}

TEST(PreferenceStore, AFailedSaveReportsFalseAndKeepsTheLastSavedState) {
    namespace fs = std::filesystem;
    // Two ways a save fails: a read-only folder (no log and no journal can be made; root ignores
    // folder permissions, so only for other users) and a full disk (a file-size limit, for
    // everyone).
    using StorePtr = std::unique_ptr<PreferenceStore>;
    struct Cause {
        const char* label;
        bool rootIgnores;
        // Brings the cause about (it may reopen the store); returns the undo.
        std::function<std::function<void()>(const std::string& dir, StorePtr& store)> make;
    };
    const Cause causes[] = {
        {"read-only folder", true,
         [](const std::string& dir, StorePtr& store) -> std::function<void()> {
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
             // The open store's log is still a file it can write: its saves still reach the disk.
             EXPECT_TRUE(store->SetInt("coins", 5) && store->Flush());
             // A store opened in the folder now (closed cleanly before) can make neither.
             fs::permissions(dir, fs::perms::owner_all);
             store.reset();
             store = PreferenceStore::Open(dir);
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
             return [dir] { fs::permissions(dir, fs::perms::owner_all); };
         }},
        {"full disk", false,
         [](const std::string&, StorePtr&) -> std::function<void()> {
             auto full = std::make_shared<TestSupport::DiskFull>(0);
             return [full]() mutable { full.reset(); };
         }},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.label);
        if (c.rootIgnores && geteuid() == 0) continue;
        TestSupport::TempDir dir;
        EngineTest::LogCapture log;
        auto store = PreferenceStore::Open(dir.Path());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetInt("coins", 5));
        ASSERT_TRUE(store->Flush());
        auto undo = c.make(dir.Path(), store);
        ASSERT_TRUE(store);
        const bool saved = store->SetInt("coins", 6) && store->Flush();
        undo();
        EXPECT_FALSE(saved);
        EXPECT_FALSE(log.errors.empty());
        EXPECT_EQ(store->GetInt("coins"), 5);  // rolled back, not half-written
        // The store goes on working once there is room again.
        ASSERT_TRUE(store->SetInt("coins", 9));
        ASSERT_TRUE(store->Flush());
        store.reset();
        EXPECT_EQ(PreferenceStore::Open(dir.Path())->GetInt("coins"), 9);
    }
}

TEST(PreferenceStore, OpeningInAMissingFolderFailsWithOneLine) {
    TestSupport::TempDir dir;
    EngineTest::LogCapture log;
    EXPECT_EQ(PreferenceStore::Open(dir.Path() + "/absent"), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("prefs.db"), std::string::npos);
}

TEST(DataFolder, WritesWholeFilesAndCreatesFolders) {
    TestSupport::TempDir dir;
    const std::string path = dir.Path() + "/deep/data";
    ASSERT_TRUE(DataFolder::Ensure(path));
    DataFolder folder(path);
    EXPECT_FALSE(folder.FileExists("ads.json"));
    const std::string bytes("a\0b\nc", 5);
    ASSERT_TRUE(folder.WriteAllBytes("ads.json", bytes));
    ASSERT_TRUE(folder.WriteAllBytes("ads.json", bytes + bytes));  // replaces the old file
    EXPECT_TRUE(folder.FileExists("ads.json"));
    std::ifstream in(folder.File("ads.json"), std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_EQ(read.str(), bytes + bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.File("ads.json.tmp")));
    EXPECT_FALSE(DataFolder(path + "/missing").WriteAllBytes("x", "y"));
}

TEST(DataFolder, DefaultPathFollowsXdgDataHomeThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/xdg/data/blendora");
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(DataFolder::DefaultPath(), std::string(home) + "/.local/share/blendora");
    }
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

// A scene load holds the store in one batch: its flushes become one commit at the batch's end,
// nothing written is lost or committed early, and another program is neither blocked after it
// nor waited for by it.
TEST(PreferenceStoreBatch, FlushesInsideBecomeOneCommitAtItsEndAndNothingIsLost) {
    TestSupport::TempDir dir;
    auto store = PreferenceStore::Open(dir.Path());
    ASSERT_TRUE(store);
    auto other = PreferenceStore::Open(dir.Path(), 50);  // another program reading the file
    ASSERT_TRUE(other);
    {
        const PreferenceStore::Batch batch(*store);
        ASSERT_TRUE(store->SetString("PREFS", "first"));
        EXPECT_TRUE(store->Flush());
        ASSERT_TRUE(store->SetString("PREFS", "second"));  // changed again after its flush
        ASSERT_TRUE(store->SetInt("slot", 3));
        EXPECT_TRUE(store->Flush());
        EXPECT_EQ(store->GetString("PREFS"), "second");
        EXPECT_EQ(other->GetString("PREFS", "none"), "none") << "not committed before the batch ends";
    }
    EXPECT_EQ(other->GetString("PREFS"), "second");
    EXPECT_EQ(other->GetInt("slot"), 3);
    EXPECT_EQ(store->LostSaves(), 0);

    // A batch that only reads lets go of the file: the other program can write at once.
    {
        const PreferenceStore::Batch batch(*store);
        EXPECT_EQ(store->GetInt("slot"), 3);
    }
    TestSupport::RawDb raw(dir.File("prefs.db"));
    EXPECT_TRUE(raw.PutInt("slot", 4)) << "the batch's read lock is gone";
    EXPECT_EQ(store->GetInt("slot"), 4);

    // Writes nobody flushed stay pending past the batch, as outside one, and go with the process.
    {
        const PreferenceStore::Batch batch(*store);
        ASSERT_TRUE(store->SetString("late", "x"));
    }
    EXPECT_FALSE(other->HasKey("late"));
    store.reset();
    store = PreferenceStore::Open(dir.Path());
    EXPECT_FALSE(store->HasKey("late"));
    EXPECT_EQ(store->GetString("PREFS"), "second");
}

TEST(PreferenceStoreBatch, AHeldStoreIsNotWaitedForAndAFailedCommitIsALostSave) {
    TestSupport::TempDir dir;
    auto store = PreferenceStore::Open(dir.Path(), 2000);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("PREFS", "saved") && store->Flush());
    {
        // Held while the batch begins: it goes on without its transaction; the writes after the
        // other program let go still reach the disk at the batch's end.
        TestSupport::RawDb raw(dir.File("prefs.db"));
        ASSERT_TRUE(raw.Hold());
        const PreferenceStore::Batch batch(*store);
        ASSERT_TRUE(raw.Release());
        ASSERT_TRUE(store->SetString("PREFS", "after the hold"));
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_EQ(PreferenceStore::Open(dir.Path())->GetString("PREFS"), "after the hold");

    // The commit at the batch's end fails (a full disk): the saves it held are said lost once,
    // and the last saved state stays as it was.
    EngineTest::LogCapture log;
    {
        std::optional<TestSupport::DiskFull> full;
        const PreferenceStore::Batch batch(*store);
        ASSERT_TRUE(store->SetString("PREFS", "lost"));
        EXPECT_TRUE(store->Flush()) << "the commit waits for the batch's end";
        full.emplace(0);  // the disk fills up before the batch ends, and has room again after it
        ASSERT_TRUE(full->Ok());
    }
    EXPECT_EQ(store->LostSaves(), 1);
    bool said = false;
    for (const auto& e : log.errors) said = said || e.find("not saved") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(store->GetString("PREFS"), "after the hold");
    EXPECT_EQ(PreferenceStore::Open(dir.Path())->GetString("PREFS"), "after the hold");
}

namespace {

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The journal mode a plain connection finds the file in.
std::string ModeOnDisk(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return mode;
}

// A process that opens the store, runs `save` and dies without closing anything. True when the
// process said that `save` reported success.
bool SaveAndDie(const std::string& folder, const std::function<bool(PreferenceStore&)>& save) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto store = PreferenceStore::Open(folder);
        _exit(store && save(*store) ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file system layer over SQLite's own that notes, for each kind of file, whether something
// written to it has not been synced yet, and how often it was synced. Installed as the default
// while it lives.
class SyncWatch {
  public:
    enum Kind { DB, JOURNAL, LOG, OTHER, KINDS };
    SyncWatch() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "sync-watch";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.xOpen = &Open;
        vfs_.pAppData = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncWatch() { sqlite3_vfs_unregister(&vfs_); }
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;

    bool Unsynced(Kind k) const { return unsynced_[k]; }
    bool AnyUnsynced() const { return unsynced_[DB] || unsynced_[JOURNAL] || unsynced_[LOG]; }
    int Syncs(Kind k) const { return syncs_[k]; }

  private:
    struct File {
        sqlite3_file base;
        SyncWatch* watch;
        Kind kind;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
        auto* watch = static_cast<SyncWatch*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->watch = watch;
        file->kind = (flags & SQLITE_OPEN_MAIN_DB)        ? DB
                     : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? JOURNAL
                     : (flags & SQLITE_OPEN_WAL)          ? LOG
                                                          : OTHER;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = watch->base_->xOpen(watch->base_, name, file->real, flags, out);
        file->base.pMethods = file->real->pMethods ? &METHODS : nullptr;
        return rc;
    }
    static int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
        auto* file = reinterpret_cast<File*>(f);
        file->watch->unsynced_[file->kind] = true;
        return file->real->pMethods->xWrite(file->real, data, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        auto* file = reinterpret_cast<File*>(f);
        file->watch->unsynced_[file->kind] = true;
        return file->real->pMethods->xTruncate(file->real, size);
    }
    static int Sync(sqlite3_file* f, int flags) {
        auto* file = reinterpret_cast<File*>(f);
        const int rc = file->real->pMethods->xSync(file->real, flags);
        if (rc == SQLITE_OK) {
            file->watch->unsynced_[file->kind] = false;
            ++file->watch->syncs_[file->kind];
        }
        return rc;
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* data, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), data, n, at);
    }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int Reserved(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int Control(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
    static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
    // No memory-mapped pages: SQLite then reads through Read.
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }
    static constexpr sqlite3_io_methods METHODS = {
        3,        &Close,      &Read,     &Write,   &Truncate,   &Sync,   &FileSize,
        &Lock,    &Unlock,     &Reserved, &Control, &SectorSize, &Device, &ShmMap,
        &ShmLock, &ShmBarrier, &ShmUnmap, &Fetch,   &Unfetch,
    };

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    bool unsynced_[KINDS] = {};
    int syncs_[KINDS] = {};
};

}  // namespace

// While open, the store commits to a write-ahead log beside prefs.db; a closed store leaves
// prefs.db alone, in the plain rollback mode, with everything that was flushed in it.
TEST(PreferenceStore, TheLogIsKeptWhileOpenAndGoesWithTheStore) {
    TestSupport::TempDir dir;
    {
        auto store = PreferenceStore::Open(dir.Path());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("n", -1), -1);
        EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"prefs.db"})) << "reading changes nothing";
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(store->SetInt("n", i) && store->Flush());
        EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"prefs.db", "prefs.db-wal", "prefs.db-shm"}));
        // The log holds the frames written so far and no more, and many saves later it is no
        // larger than LOG_PAGES frames: it is written again from its top after each copy into prefs.db.
        EXPECT_LE(std::filesystem::file_size(dir.File("prefs.db-wal")), 32u + 3 * 2 * (4096u + 24u));
        const auto room = 32u + static_cast<std::uintmax_t>(PreferenceStore::LOG_PAGES) * (4096u + 24u);
        for (int i = 0; i < PreferenceStore::LOG_PAGES * 3; ++i)
            ASSERT_TRUE(store->SetString("s", std::string(static_cast<size_t>(i % 7) * 100, 'x')) &&
                        store->Flush());
        EXPECT_LE(std::filesystem::file_size(dir.File("prefs.db-wal")), room + 4 * (4096u + 24u));
        TestSupport::RawDb other(dir.File("prefs.db"));
        EXPECT_TRUE(other.PutInt("m", 7)) << "another program writes as before";
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"prefs.db"}));
    EXPECT_EQ(ModeOnDisk(dir.File("prefs.db")), "delete");
    auto store = PreferenceStore::Open(dir.Path());
    EXPECT_EQ(store->GetInt("n"), 2);
    EXPECT_EQ(store->GetInt("m"), 7);
}

// A save reported as done is there after the process died without closing the store (its log
// still beside prefs.db), both in the folder as the process left it and in a copy of the two files
// that reach the disk (the log's index lives in memory and is rebuilt); what was not flushed is not.
TEST(PreferenceStore, ASaveReportedDoneSurvivesAProcessThatDiesWithoutClosing) {
    struct Way {
        const char* label;
        std::function<bool(PreferenceStore&)> save;
    };
    const Way ways[] = {
        {"flush",
         [](PreferenceStore& s) {
             const bool ok = s.SetString("PREFS", "saved") && s.Flush();
             return ok && s.SetString("late", "never flushed");
         }},
        {"many saves, the log written again from its top",
         [](PreferenceStore& s) {
             for (int i = 0; i < PreferenceStore::LOG_PAGES * 2; ++i)
                 if (!s.SetString("PREFS", "save " + std::to_string(i)) || !s.Flush()) return false;
             const bool ok = s.SetString("PREFS", "saved") && s.Flush();
             return ok && s.SetString("late", "never flushed");
         }},
        {"scene load",
         [](PreferenceStore& s) {
             {
                 const PreferenceStore::Batch batch(s);
                 if (!s.SetString("PREFS", "saved") || !s.Flush()) return false;
             }
             return s.LostSaves() == 0 && s.SetString("late", "never flushed");
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        TestSupport::TempDir dir, copy;
        {
            auto store = PreferenceStore::Open(dir.Path());  // saved before, then closed
            ASSERT_TRUE(store->SetString("PREFS", "older") && store->Flush());
        }
        ASSERT_TRUE(SaveAndDie(dir.Path(), way.save));
        ASSERT_TRUE(std::filesystem::exists(dir.File("prefs.db-wal")));
        EXPECT_GT(std::filesystem::file_size(dir.File("prefs.db-wal")), 0u) << "the save lies in the log";
        for (const char* name : {"prefs.db", "prefs.db-wal"})
            std::filesystem::copy_file(dir.File(name), copy.File(name));
        for (const auto* folder : {&dir, &copy}) {
            auto store = PreferenceStore::Open(folder->Path());
            ASSERT_TRUE(store);
            EXPECT_EQ(store->GetString("PREFS"), "saved");
            EXPECT_FALSE(store->HasKey("late"));
            store.reset();
            EXPECT_EQ(FilesIn(folder->Path()), (std::set<std::string>{"prefs.db"}));
            EXPECT_EQ(ModeOnDisk(folder->File("prefs.db")), "delete");
        }
    }
}

// A damaged prefs.db that a dead process left with its log beside it goes aside with that log, both
// as they were found (the log is not copied into the damaged file), and a new store starts clean.
TEST(PreferenceStore, ADamagedStoreGoesAsideWithItsLog) {
    TestSupport::TempDir dir;
    {
        TestSupport::RawDb db(dir.File("prefs.db"));
        for (int i = 0; i < 40; ++i) db.Put("filler" + std::to_string(i), std::string(900, 'f'));
    }
    ASSERT_TRUE(SaveAndDie(dir.Path(),
                           [](PreferenceStore& s) { return s.SetString("PREFS", "saved") && s.Flush(); }));
    const std::string log = Bytes(dir.File("prefs.db-wal"));
    ASSERT_FALSE(log.empty());
    const std::string garbage(std::filesystem::file_size(dir.File("prefs.db")), 'x');
    std::ofstream(dir.File("prefs.db"), std::ios::binary | std::ios::trunc) << garbage;

    EngineTest::LogCapture capture;
    auto store = PreferenceStore::Open(dir.Path());
    ASSERT_TRUE(store);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("moved it to"), std::string::npos) << capture.errors[0];
    std::string aside;
    for (const auto& name : FilesIn(dir.Path()))
        if (name.rfind("prefs.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            aside = name;
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(Bytes(dir.File(aside)) == garbage) << "the damaged file is kept as found";
    EXPECT_TRUE(Bytes(dir.File(aside + "-wal")) == log) << "its log is kept beside it, as found";
    EXPECT_FALSE(store->HasKey("PREFS")) << "the old log is not read into the new store";
    ASSERT_TRUE(store->SetString("PREFS", "new") && store->Flush());
    store.reset();
    EXPECT_EQ(PreferenceStore::Open(dir.Path())->GetString("PREFS"), "new");
}

// Another program holding the store for a write while the game runs: the game still reads the last
// saved values, its own write waits the busy wait and fails, and nothing is lost when the two close
// in either order.
TEST(PreferenceStore, AnotherProgramHoldingTheOpenStoreBlocksWritesNotReads) {
    for (const bool otherClosesFirst : {true, false}) {
        SCOPED_TRACE(otherClosesFirst ? "the other program closes first" : "the game closes first");
        TestSupport::TempDir dir;
        auto store = PreferenceStore::Open(dir.Path(), 50);
        ASSERT_TRUE(store->SetString("PREFS", "saved") && store->Flush());
        auto other = std::make_unique<TestSupport::RawDb>(dir.File("prefs.db"));
        ASSERT_TRUE(other->Hold());
        EXPECT_EQ(store->ReadString("PREFS").status, PreferenceStore::ReadStatus::Text);
        EXPECT_EQ(store->GetString("PREFS"), "saved");
        {
            EngineTest::LogCapture quiet;
            EXPECT_FALSE(store->SetString("PREFS", "while held"));
        }
        ASSERT_TRUE(other->Release());
        ASSERT_TRUE(other->PutInt("theirs", 1));
        ASSERT_TRUE(store->SetString("PREFS", "after") && store->Flush());
        if (otherClosesFirst) other.reset();
        store.reset();
        other.reset();
        EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"prefs.db"}));
        store = PreferenceStore::Open(dir.Path());
        EXPECT_EQ(store->GetString("PREFS"), "after");
        EXPECT_EQ(store->GetInt("theirs"), 1);
    }
}

// A save reported as done has reached the disk: nothing written to the store's files is left
// unsynced when Flush or a scene load's batch reports success, whether the store commits to its log
// or (the log could not be started: another program had the file open) to its rollback journal.
// Once the log runs, a commit syncs the log alone, once.
TEST(PreferenceStore, ASaveReportedDoneLeavesNothingUnsynced) {
    struct Way {
        const char* label;
        bool otherReadsAtFirstWrite;
        bool batch;
    };
    const Way ways[] = {
        {"flush", false, false},
        {"scene load", false, true},
        {"rollback journal", true, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        TestSupport::TempDir dir;
        SyncWatch watch;
        auto store = PreferenceStore::Open(dir.Path());
        ASSERT_TRUE(store);
        TestSupport::RawDb other(dir.File("prefs.db"));
        if (way.otherReadsAtFirstWrite) {
            ASSERT_TRUE(other.Exec("BEGIN") && other.Exec("SELECT count(*) FROM prefs"));
        }
        auto save = [&](const std::string& value) {
            if (!way.batch) {
                const bool ok = store->SetString("PREFS", value);
                if (way.otherReadsAtFirstWrite) other.Exec("COMMIT");
                return ok && store->Flush();
            }
            const int lost = store->LostSaves();
            {
                const PreferenceStore::Batch batch(*store);
                if (!store->SetString("PREFS", value) || !store->Flush()) return false;
            }
            return store->LostSaves() == lost;
        };
        ASSERT_TRUE(save("first"));
        EXPECT_FALSE(watch.AnyUnsynced());
        EXPECT_EQ(watch.Syncs(SyncWatch::LOG) > 0, !way.otherReadsAtFirstWrite);
        if (way.otherReadsAtFirstWrite) {
            EXPECT_GT(watch.Syncs(SyncWatch::JOURNAL), 0);
        }
        ASSERT_TRUE(save("second"));  // the log starts here when it could not at the first write
        EXPECT_FALSE(watch.AnyUnsynced());
        const int logSyncs = watch.Syncs(SyncWatch::LOG), dbSyncs = watch.Syncs(SyncWatch::DB);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(save("save " + std::to_string(i)));
            EXPECT_FALSE(watch.AnyUnsynced());
        }
        EXPECT_EQ(watch.Syncs(SyncWatch::LOG) - logSyncs, 20) << "one sync of the log per commit";
        EXPECT_EQ(watch.Syncs(SyncWatch::DB), dbSyncs) << "prefs.db itself is not synced at each commit";
        store.reset();
        EXPECT_FALSE(watch.AnyUnsynced()) << "the log copied into prefs.db at close is synced too";
        EXPECT_EQ(PreferenceStore::Open(dir.Path())->GetString("PREFS"), "save 19");
    }
}

// A nearly full disk: the store takes no room ahead of its frames, and every save that fits the
// free space succeeds (when the log cannot grow it is copied into prefs.db and emptied, and the
// save goes again), on a small disk of its own and under a file-size limit.
TEST(PreferenceStoreFullDisk, SavesThatFitSucceedAndNoRoomIsTakenAhead) {
    struct Disk {
        const char* label;
        bool smallDisk;  // a 1200 KB tmpfs with 900 KB free; else a 256 KB file-size limit
    };
    for (const Disk& disk : {Disk{"small disk", true}, Disk{"file-size limit", false}}) {
        SCOPED_TRACE(disk.label);
        TestSupport::TempDir dir;
        std::optional<TestSupport::SmallDisk> small;
        std::optional<TestSupport::DiskFull> limit;
        if (disk.smallDisk) {
            small.emplace(dir.Path(), 1200);
            if (!small->Ok()) {
                std::cout << "no right to mount a small disk here: that case is left out\n";
                continue;
            }
            ASSERT_TRUE(small->LeaveFree(900 * 1024));
        }
        EngineTest::LogCapture log;
        auto store = PreferenceStore::Open(dir.Path());
        ASSERT_TRUE(store);
        if (!disk.smallDisk) {
            limit.emplace(256 * 1024);
            ASSERT_TRUE(limit->Ok());
        }
        std::string history;
        for (int level = 1; level <= 400; ++level) {
            history += std::to_string(level % 5 + 1) + ",";
            const std::string text =
                R"({"Level":)" + std::to_string(level) + R"(,"history":[)" + history + "]}";
            ASSERT_TRUE(store->SetString("PREFS", text) && store->Flush()) << "level " << level;
            if (level == 1 && small) {
                EXPECT_GT(small->FreeBytes(), 800u * 1024) << "the first save took room it has no use for";
            }
            if (limit) {
                EXPECT_LE(std::filesystem::file_size(dir.File("prefs.db-wal")), 256u * 1024);
            }
        }
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        limit.reset();
        store.reset();
        EXPECT_EQ(PreferenceStore::Open(dir.Path())->GetString("PREFS").rfind(R"({"Level":400,)", 0), 0u);
    }
}

// prefs.db deleted while the game runs (alone, or with its log and index): the next save notices
// that the open file is no longer in the folder, says so in one line, and writes what the store
// held, with the save, to a new prefs.db that later saves go on into.
TEST(PreferenceStore, AStoreDeletedWhileOpenIsWrittenAnewAtTheNextSave) {
    struct Way {
        const char* label;
        std::vector<std::string> deleted;
    };
    const Way ways[] = {{"prefs.db alone", {"prefs.db"}},
                        {"with its log and index", {"prefs.db", "prefs.db-wal", "prefs.db-shm"}}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        TestSupport::TempDir dir;
        EngineTest::LogCapture log;
        auto store = PreferenceStore::Open(dir.Path());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetString("kept", "from before") && store->Flush());
        ASSERT_TRUE(store->SetInt("n", 1) && store->Flush());
        for (const auto& name : way.deleted) std::filesystem::remove(dir.File(name));
        ASSERT_TRUE(store->SetInt("n", 2) && store->Flush());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("was deleted"), std::string::npos) << log.errors[0];
        ASSERT_TRUE(std::filesystem::exists(dir.File("prefs.db")));
        ASSERT_TRUE(store->SetString("later", "x") && store->Flush());
        EXPECT_EQ(log.errors.size(), 1u);
        store.reset();
        auto reopened = PreferenceStore::Open(dir.Path());
        EXPECT_EQ(reopened->GetString("kept"), "from before");
        EXPECT_EQ(reopened->GetInt("n"), 2);
        EXPECT_EQ(reopened->GetString("later"), "x");
    }
}
