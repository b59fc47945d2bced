// What each start of the game leaves in the store, for every kind of stored value: progress is
// never lost, a read error is never a first run, and every damaged text is kept under its own key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/SaveNotice.h"
#include "data/FileTime.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "platform/storage/PreferenceStore.h"
#include "support/LogCapture.h"
#include "support/RawDb.h"
#include "support/SeededOptions.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Data::UserData;
using Json = nlohmann::ordered_json;

namespace {

// Has to match the asset, because the expected coins are computed from it: a save of 99,999 coins
// with a reward due ends at 100,099.
constexpr int DAILY_COINS = 100;  // assets/settings/DailyRewardConfig.json
constexpr int DAILY_HINTS = 1;

// A level-40 save with 99,999 coins, claimed a few hours ago (no daily reward due).
const std::int64_t CLAIMED = Data::FileTimeNow() - 3 * 3600 * Data::FILE_TIME_TICKS_PER_SECOND;
// Builds a new object on each call, so With and Without can edit theirs freely. CLAIMED is
// computed once and the key order is fixed, so repeated dumps give the same text and kept copies
// can be compared character by character.
Json Level40() {
    return Json{{"Level", 40},
                {"Hints", 7},
                {"Coins", 99999},
                {"Sound", true},
                {"Haptic", true},
                {"Ads", true},
                {"DailyRewardClaimCollect", CLAIMED},
                {"RouletteRotate", 0},
                {"GlassId", ""},
                {"BackgroundId", ""},
                {"boughtIngredients", Json::array()},
                {"boughtItems", Json::array()},
                {"unlockedTabs", Json::array({0})},
                {"history", Json::array({2, 3})}};
}

std::string Without(const std::string& key) {
    Json j = Level40();
    j.erase(key);
    return j.dump();
}

// Replacing the value of an existing key leaves it in its place, so the result differs from the
// level-40 text in that one value.
std::string With(const std::string& key, const Json& value) {
    Json j = Level40();
    j[key] = value;
    return j.dump();
}

// Edited as text: the closing brace is dropped and a second "history" and "Level" are appended.
// Depth 2 gives `...,"history":[[]],"Level":41}`, so both keys occur twice. The brackets are
// balanced, which leaves the nesting depth as the thing under test.
std::string DeepHistory(int depth) {
    std::string text = Level40().dump();
    text.pop_back();
    return text + ",\"history\":" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + ",\"Level\":41}";
}

// One game start over the data folder: the store opens, the game scene starts (saved state, daily
// reward, level start), the game ends.
struct StartResult {
    bool started = false;
    bool quit = false;
    int lostSaves = 0;
    // Shared ownership keeps the state readable after Start has destroyed the game; empty when the
    // game had no context.
    std::shared_ptr<UserData> inMemory;
    std::vector<std::string> errors;
};

StartResult Start(const std::string& dataDir, int busyWaitMs = 2000) {
    StartResult r;
    TestSupport::LogCapture log;
    auto o = TestSupport::SeededOptions(dataDir, 3);
    o.storeBusyWaitMs = busyWaitMs;
    std::string error;
    auto game = App::Game::Create(o, error);
    EXPECT_TRUE(game) << error;
    if (!game) return r;
    r.started = game->Open(App::Game::GAME_SCENE);
    game->Runtime().Tick(1.0 / 60.0);
    r.quit = game->Runtime().QuitRequested();
    if (auto* context = game->Context()) r.inMemory = context->GetInjector().Get<UserData>();
    r.lostSaves = game->Prefs().LostSaves();
    // The glass logs that no decoration is chosen at every start; that line is not about the save.
    for (const auto& e : log.errors)
        if (e != "Null decoration") r.errors.push_back(e);
    return r;
}

struct Stored {
    // Empty both when the store can't be opened and when the value doesn't read as text.
    std::optional<std::string> prefs;    // the PREFS text, if readable
    std::vector<std::string> keptTexts;  // texts of the kept copies, oldest first
    // Runs parallel to keptTexts: the key at an index belongs to the text at the same index.
    std::vector<std::string> keptKeys;
};

// Opens the store afresh, so it sees what was saved and not what a game held in memory.
Stored ReadStore(const std::string& dataDir) {
    Stored s;
    auto store = Storage::PreferenceStore::Open(dataDir);
    if (!store) return s;
    const auto read = store->ReadString(UserData::DATA);
    if (read.status == Storage::PreferenceStore::ReadStatus::Text) s.prefs = read.value;
    s.keptKeys = UserData::KeptCopies(*store);
    for (const auto& k : s.keptKeys) s.keptTexts.push_back(store->GetString(k));
    return s;
}

// A missing text becomes a JSON null, which fails an is_object() check instead of throwing. Text
// that is present but malformed does throw.
Json Parsed(const std::optional<std::string>& text) {
    return text ? Json::parse(*text) : Json();
}

struct Case {
    const char* label;
    // Writes the stored value through a second connection before the start.
    std::function<void(TestSupport::RawDb&)> store;
    // Expected after the start.
    int level;
    std::int64_t coins;
    std::vector<std::string> kept;  // texts kept aside
    const char* errorHas;           // "" when no error line is expected
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// The lambda copies the text, because it runs long after this call has returned.
auto Text(std::string text) {
    return [text](TestSupport::RawDb& db) { db.Put(UserData::DATA, text); };
}

// These constants must stay above CASES and below CLAIMED: within a file, globals are initialized
// from top to bottom, and each of these uses the ones before it.
const std::string LEVEL40 = Level40().dump();
const std::string DEEP = DeepHistory(100'000);

// Level 1 with DAILY_COINS is the fresh state: no coins plus the first reward of 100. Rows with
// only the level missing or 0 restart at level 1 but keep their 99,999 coins, and the original
// text is still set aside. Rows with only the claim clock missing or 0 are not damage: nothing is
// kept and the reward is paid on top. The garbage bytes give their length, 4, because they contain
// a zero byte that would otherwise end the string.
const Case CASES[] = {
    {"absent: a first run", [](TestSupport::RawDb& db) { db.CreateTable(); }, 1, DAILY_COINS, {}, ""},
    {"the level-40 save", Text(LEVEL40), 40, 99999, {}, ""},
    {"a blob holding the save's text",
     [](TestSupport::RawDb& db) { db.Put(UserData::DATA, LEVEL40, true); },
     40,
     99999,
     {},
     ""},
    {"a blob of garbage bytes",
     [](TestSupport::RawDb& db) { db.Put(UserData::DATA, std::string("\x01\xff\x00z", 4), true); },
     1,
     DAILY_COINS,
     {std::string("\x01\xff\x00z", 4)},
     "is damaged"},
    {"a number",
     [](TestSupport::RawDb& db) { db.PutInt(UserData::DATA, 40); },
     1,
     DAILY_COINS,
     {"40"},
     "is damaged"},
    {"{}: no level, no clock", Text("{}"), 1, DAILY_COINS, {"{}"}, "Level 0"},
    {"no Level", Text(Without("Level")), 1, 99999, {Without("Level")}, "Level 0"},
    {"Level 0", Text(With("Level", 0)), 1, 99999, {With("Level", 0)}, "Level 0"},
    {"Level 65535 after 65,535 wins", Text(With("Level", 65535)), 65535, 99999, {}, ""},
    {"history nested 100,000 deep", Text(DEEP), 1, DAILY_COINS, {DEEP}, "nested deeper"},
    {"no claim clock", Text(Without("DailyRewardClaimCollect")), 40, 99999 + DAILY_COINS, {}, ""},
    {"claim clock 0", Text(With("DailyRewardClaimCollect", 0)), 40, 99999 + DAILY_COINS, {}, ""},
};

class SavedStateStart : public ::testing::TestWithParam<Case> {};

// Stores one value, starts the game once and reads the store back through a new connection. The
// expected level and coins are therefore those that were saved, after any daily reward.
TEST_P(SavedStateStart, LeavesTheExpectedStore) {
    const Case& c = GetParam();
    TestSupport::TempDir dir;
    {
        // The block closes this connection before the game opens the same file.
        TestSupport::RawDb db(dir.File("prefs.db"));
        c.store(db);
    }
    const StartResult r = Start(dir.Path());
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.quit) << "the start must not stop the game";
    EXPECT_EQ(r.lostSaves, 0);
    const Stored s = ReadStore(dir.Path());
    const Json prefs = Parsed(s.prefs);
    ASSERT_TRUE(prefs.is_object()) << "the start saves a readable state";
    EXPECT_EQ(prefs["Level"], c.level);
    EXPECT_EQ(prefs["Coins"], c.coins);
    EXPECT_EQ(s.keptTexts, c.kept);
    if (*c.errorHas) {
        ASSERT_EQ(r.errors.size(), 1u) << "one error line";
        EXPECT_NE(r.errors[0].find(c.errorHas), std::string::npos) << r.errors[0];
        // Matters most for the deep history, whose text is over 200,000 characters long.
        EXPECT_LT(r.errors[0].size(), 400u) << "the line quotes a short prefix only";
        if (!c.kept.empty()) {
            // When a copy was kept, the line also names its key, so the text can be found again.
            EXPECT_NE(r.errors[0].find(s.keptKeys.back()), std::string::npos) << r.errors[0];
        }
    } else {
        // The message is evaluated only when the check fails, and then there is a first error to
        // index.
        EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    }
}

INSTANTIATE_TEST_SUITE_P(StoredValues, SavedStateStart, ::testing::ValuesIn(CASES));

// The two texts are damaged in different ways: the first is cut off, the second is valid JSON with
// a word where the coin count belongs. The second overwrites the fresh state that the first start
// saved, so each start meets its own damage.
TEST(SavedStateStartTwice, EachDamageIsKeptUnderItsOwnKey) {
    TestSupport::TempDir dir;
    const std::string first = "{\"Level\": 42, \"Coins\": 5";
    const std::string second = With("Coins", "lots");
    for (const auto& text : {first, second}) {
        {
            TestSupport::RawDb db(dir.File("prefs.db"));
            db.Put(UserData::DATA, text);
        }
        ASSERT_TRUE(Start(dir.Path()).started);
    }
    const Stored s = ReadStore(dir.Path());
    EXPECT_EQ(s.keptTexts, (std::vector<std::string>{first, second}));
    ASSERT_EQ(s.keptKeys.size(), 2u);
    EXPECT_NE(s.keptKeys[0], s.keptKeys[1]);
}

TEST(SavedStateStartTwice, OnlyTheNewestCopiesAreKept) {
    TestSupport::TempDir dir;
    auto store = Storage::PreferenceStore::Open(dir.Path());
    std::vector<std::string> keys;
    // Two more copies than the limit are written, so the two oldest must go. With a limit of N,
    // "damage 0" and "damage 1" are dropped and "damage 2" to "damage N+1" stay, oldest first.
    for (int i = 0; i < UserData::KEPT_COPIES + 2; ++i)
        keys.push_back(UserData::KeepCopy(*store, UserData::DAMAGED_DATA, "damage " + std::to_string(i)));
    const auto kept = UserData::KeptCopies(*store);
    EXPECT_EQ(kept, std::vector<std::string>(keys.end() - UserData::KEPT_COPIES, keys.end()));
    EXPECT_EQ(store->GetString(kept.back()), "damage " + std::to_string(UserData::KEPT_COPIES + 1));
}

TEST(SavedStateStartTwice, AClaimFarAheadPaysNothingAndItsClockRestartsAtNow) {
    TestSupport::TempDir dir;
    const std::int64_t month = 30 * Data::FILE_TIME_TICKS_PER_DAY;
    // The claim lies 30 days ahead of the device clock (a clock once set far forward).
    const std::int64_t claim = Data::FileTimeNow() + month;
    {
        TestSupport::RawDb db(dir.File("prefs.db"));
        db.Put(UserData::DATA, With("DailyRewardClaimCollect", claim));
    }
    ASSERT_TRUE(Start(dir.Path()).started);
    Json prefs = Parsed(ReadStore(dir.Path()).prefs);
    EXPECT_EQ(prefs["Coins"], 99999);
    EXPECT_EQ(prefs["Hints"], 7);
    const std::int64_t restarted = prefs["DailyRewardClaimCollect"];
    EXPECT_LE(restarted, Data::FileTimeNow()) << "the claim clock restarted at now, not held 30 days off";
    EXPECT_GT(restarted, Data::FileTimeNow() - Data::FILE_TIME_TICKS_PER_DAY / 24);
    // The device clock right again: the claim is the real one, so the same day pays nothing.
    {
        TestSupport::RawDb db(dir.File("prefs.db"));
        db.Put(UserData::DATA, With("DailyRewardClaimCollect", claim - month));
    }
    ASSERT_TRUE(Start(dir.Path()).started);
    prefs = Parsed(ReadStore(dir.Path()).prefs);
    EXPECT_EQ(prefs["Coins"], 99999);
    EXPECT_EQ(prefs["Hints"], 7);
}

TEST(SavedStateBusy, AStoreHeldPastTheWaitPlaysInMemoryAndLeavesTheSaveAsItIs) {
    TestSupport::TempDir dir;
    TestSupport::RawDb db(dir.File("prefs.db"));
    db.Put(UserData::DATA, LEVEL40);
    ASSERT_TRUE(db.Hold());
    // The connection is held for the whole start, so the 200 ms wait has to run out. It is
    // released before ReadStore, which needs the store itself.
    const StartResult r = Start(dir.Path(), 200);
    ASSERT_TRUE(db.Release());
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.quit);
    ASSERT_TRUE(r.inMemory);
    EXPECT_TRUE(r.inMemory->MemoryOnly());
    // Level 1 is a stand-alone state for this session; the stored level 40 is checked to be intact
    // below.
    EXPECT_EQ(r.inMemory->Level, 1);
    EXPECT_GE(r.lostSaves, 1) << "the daily reward's save is withheld, and said on screen";
    ASSERT_EQ(r.errors.size(), 1u) << "one line";
    EXPECT_NE(r.errors[0].find("cannot be read"), std::string::npos) << r.errors[0];
    const Stored s = ReadStore(dir.Path());
    EXPECT_EQ(s.prefs, LEVEL40) << "nothing saved over the stored value";
    EXPECT_TRUE(s.keptKeys.empty());
}

TEST(SavedStateBusy, AStoreHeldForAMomentIsWaitedFor) {
    TestSupport::TempDir dir;
    {
        TestSupport::RawDb db(dir.File("prefs.db"));
        db.Put(UserData::DATA, LEVEL40);
    }
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    std::thread other([&] {
        TestSupport::RawDb db(dir.File("prefs.db"));
        const bool ok = db.Hold();
        {
            std::lock_guard<std::mutex> lock(m);
            // Set even when Hold failed, so the main thread isn't left waiting; the `ok` flag only
            // decides whether there is a hold to keep and release.
            held = true;
        }
        cv.notify_one();
        if (ok) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            db.Release();
        }
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate covers a notification sent before this wait began, as well as spurious
        // wake-ups.
        cv.wait(lock, [&] { return held; });
    }
    // The store is held for about 150 ms against an allowed wait of 20,000 ms, which leaves a wide
    // margin on a slow machine.
    const StartResult r = Start(dir.Path(), 20'000);
    // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable ends the process.
    other.join();
    ASSERT_TRUE(r.inMemory);
    EXPECT_FALSE(r.inMemory->MemoryOnly());
    EXPECT_EQ(r.inMemory->Level, 40);
    EXPECT_EQ(Parsed(ReadStore(dir.Path()).prefs)["Coins"], 99999);
}

// Another program holds the store while the game starts: the game waits for it once in all (not
// once per read and write), plays that level from a fresh state that saves nothing, and at the
// next level start, the store let go, goes on from the save and saves again.
TEST(SavedStateBusy, AHeldStoreIsWaitedForOnceAndTheNextLevelGoesOnFromTheSave) {
    TestSupport::TempDir dir;
    TestSupport::RawDb db(dir.File("prefs.db"));
    db.Put(UserData::DATA, LEVEL40);
    ASSERT_TRUE(db.Hold());
    TestSupport::LogCapture log;
    auto o = TestSupport::SeededOptions(dir.Path(), 3);
    o.storeBusyWaitMs = 500;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    auto game = App::Game::Create(o, error);
    ASSERT_TRUE(game) << error;
    ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
    game->Runtime().Tick(1.0 / 60.0);
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited.count(), 1.5) << "one wait of 0.5 s in all";
    auto inMemory = [&game] { return game->Context()->GetInjector().Get<UserData>(); };
    ASSERT_TRUE(game->Context());
    EXPECT_TRUE(inMemory()->MemoryOnly());
    EXPECT_EQ(inMemory()->Level, 1);

    ASSERT_TRUE(db.Release());
    ASSERT_TRUE(game->Runtime().LoadSceneNow(App::Game::GAME_SCENE));
    game->Runtime().Tick(1.0 / 60.0);
    const auto data = inMemory();
    EXPECT_FALSE(data->MemoryOnly());
    EXPECT_EQ(data->Level, 40);
    data->AddCoins(1);
    EXPECT_TRUE(data->Save());
    const std::uint32_t coins = data->Coins;
    game.reset();
    EXPECT_EQ(Parsed(ReadStore(dir.Path()).prefs)["Coins"], coins);
    EXPECT_EQ(Parsed(ReadStore(dir.Path()).prefs)["Level"], 40);
}

// A prefs.db that is not a database is moved aside and the game starts with a new store.
TEST(DamagedStoreFile, IsMovedAsideAndANewStoreStarts) {
    struct FileCase {
        const char* label;
        std::function<std::string(const std::string& goodFile)> bytes;
    };
    const FileCase cases[] = {
        {"garbage", [](const std::string&) { return std::string(5000, 'x') + "not sqlite"; }},
        {"truncated",
         [](const std::string& good) {
             std::ifstream in(good, std::ios::binary);
             std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             // A database file is a whole number of pages, so half of it plus 100 bytes ends
             // inside a page.
             return all.substr(0, all.size() / 2 + 100);
         }},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestSupport::TempDir good, dir;
        {
            // A real store with some pages of data, so half of it cuts through the table.
            TestSupport::RawDb db(good.File("prefs.db"));
            db.Put(UserData::DATA, LEVEL40);
            for (int i = 0; i < 40; ++i) db.Put("filler" + std::to_string(i), std::string(900, 'f'));
        }
        // The block above has closed the good database, so the bytes are read from a finished
        // file.
        const std::string bytes = c.bytes(good.File("prefs.db"));
        std::ofstream(dir.File("prefs.db"), std::ios::binary) << bytes;

        const StartResult r = Start(dir.Path());
        ASSERT_TRUE(r.started);
        EXPECT_FALSE(r.quit);
        ASSERT_FALSE(r.errors.empty());
        EXPECT_NE(r.errors[0].find("moved it to " + dir.File("prefs.db.damaged-")), std::string::npos)
            << r.errors[0];
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        // The moved file must hold the same bytes as before, so nothing was repaired or written on
        // the way.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes);
        // The new store works: the fresh state was saved and loads back.
        EXPECT_EQ(Parsed(ReadStore(dir.Path()).prefs)["Level"], 1);
    }
}

}  // namespace

// A damaged notifications.db (a stored field of the wrong type, a record that is no JSON object,
// a file that is no database) is set aside like a damaged prefs.db, with one line, and the game
// starts with a new scheduler file.
TEST(DamagedSchedulerFile, IsMovedAsideAndTheGameStarts) {
    struct FileCase {
        const char* label;
        const char* record;  // the stored channel record; nullptr: the file is garbage
    };
    const FileCase cases[] = {
        {"field of the wrong type", R"({"name":"Blendora Channel","importance":"high"})"},
        {"record that is no object", R"([1,2,3])"},
        {"not a database", nullptr},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestSupport::TempDir dir;
        const std::string file = dir.File("notifications.db");
        if (c.record) {
            TestSupport::RawDb db(file);
            ASSERT_TRUE(db.Exec("CREATE TABLE channels(id TEXT PRIMARY KEY, record TEXT NOT NULL)"));
            ASSERT_TRUE(
                db.Exec(std::string("INSERT INTO channels VALUES('blendora_channel', '") + c.record + "')"));
        } else {
            std::ofstream(file) << std::string(4096, 'g');
        }
        const StartResult r = Start(dir.Path());
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.quit);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find("notifications.db is damaged"), std::string::npos) << r.errors[0];
        int aside = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            aside += e.path().filename().string().rfind("notifications.db.damaged-", 0) == 0;
        EXPECT_EQ(aside, 1);
        // The new file holds the channel again, and the next start says nothing.
        EXPECT_TRUE(Start(dir.Path()).errors.empty());
    }
}
