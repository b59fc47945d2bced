#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/storage/PreferenceStore.h"
#include "support/DiskFull.h"
#include "support/EngineTestSupport.h"
#include "support/RawDb.h"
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
    // Two ways a save fails: a read-only folder (no journal can be made; root ignores folder
    // permissions, so only for other users) and a full disk (a file-size limit, for everyone).
    struct Cause {
        const char* label;
        bool rootIgnores;
        std::function<std::function<void()>(const std::string& dir)> make;  // returns the undo
    };
    const Cause causes[] = {
        {"read-only folder", true,
         [](const std::string& dir) -> std::function<void()> {
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
             return [dir] { fs::permissions(dir, fs::perms::owner_all); };
         }},
        {"full disk", false,
         [](const std::string&) -> std::function<void()> {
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
        auto undo = c.make(dir.Path());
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

// The store keeps its rollback journal between commits while it is open (a commit then needs no
// flush of the folder) and takes it away when it closes; what was flushed is there after a reopen.
TEST(PreferenceStore, TheJournalIsKeptWhileOpenAndGoesWithTheStore) {
    TestSupport::TempDir dir;
    auto files = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            names.insert(e.path().filename().string());
        return names;
    };
    {
        auto store = PreferenceStore::Open(dir.Path());
        ASSERT_TRUE(store);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(store->SetInt("n", i) && store->Flush());
        EXPECT_EQ(files(), (std::set<std::string>{"prefs.db", "prefs.db-journal"}));
        TestSupport::RawDb other(dir.File("prefs.db"));
        EXPECT_TRUE(other.PutInt("m", 7)) << "another program writes as before";
    }
    EXPECT_EQ(files(), (std::set<std::string>{"prefs.db"}));
    auto store = PreferenceStore::Open(dir.Path());
    EXPECT_EQ(store->GetInt("n"), 2);
    EXPECT_EQ(store->GetInt("m"), 7);
}
