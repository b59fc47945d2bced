/*
 * Exercises the saved player state from three sides: the JSON text that moves between UserData and
 * a preference store, the purchase, counter and unlock rules, and the stored clocks. The fixture
 * tests write through one store in a temporary folder and reopen it wherever the result must come
 * from disk and not from memory. Damaged texts run through one parameterised test that follows the
 * kept copy from the log line to the store. The rule and clock tests need no store and work on
 * plain objects, mostly through tables of cases.
 */
#include "data/UserData.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/FileTime.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "support/DiskFull.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using Data::DateTime;
using Data::IngredientType;
using Data::TabType;
using Data::UserData;
using Json = nlohmann::ordered_json;
using namespace std::chrono;

namespace {

using TestSupport::LogCapture;

// GoogleTest builds a new fixture object for each test, so no saved text, kept copy or folder
// carries over from one test to the next.
class UserDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store = Storage::PreferenceStore::Open(dir.Path());
        ASSERT_NE(store, nullptr);
    }
    // Closes and reopens the store, so only what was flushed is seen.
    void Reopen() {
        // The old store is released first. Assigning the new one directly would run Open while the
        // old store still had the same folder open.
        store.reset();
        store = Storage::PreferenceStore::Open(dir.Path());
        ASSERT_NE(store, nullptr);
    }
    // Puts raw text under the data key without going through Save, so a test can load texts that
    // Save would not write. A failed write is reported here but does not stop the load.
    std::shared_ptr<UserData> LoadText(const std::string& text) {
        EXPECT_TRUE(store->SetString(UserData::DATA, text));
        EXPECT_TRUE(store->Flush());
        return UserData::Load(*store);
    }
    // The values of a first run, which differ from a default-constructed object: there the three
    // flags are false and no tab is unlocked. The daily-reward clock is left out because it
    // depends on when the state was made.
    static void ExpectFresh(const UserData& d) {
        EXPECT_EQ(d.Level, 1);
        EXPECT_EQ(d.Hints, 5);
        EXPECT_EQ(d.Coins, 0u);
        EXPECT_TRUE(d.Sound);
        EXPECT_TRUE(d.Haptic);
        EXPECT_TRUE(d.Ads);
        EXPECT_EQ(d.unlockedTabs, std::vector<TabType>{TabType::Fruits});
        EXPECT_TRUE(d.boughtIngredients.empty());
        EXPECT_TRUE(d.boughtItems.empty());
        EXPECT_TRUE(d.history.empty());
        EXPECT_EQ(d.RouletteRotate, 0);
        EXPECT_EQ(d.GlassId, "");
        EXPECT_EQ(d.BackgroundId, "");
    }

    // Declared before the store, so it is destroyed after it and the folder outlives the open
    // store.
    TestSupport::TempDir dir;
    std::unique_ptr<Storage::PreferenceStore> store;
};

TEST_F(UserDataTest, FirstRunIsFreshAndWritesNothing) {
    // Load reads the clock itself, so its exact time is unknown. It must lie between these two
    // readings, and the bounds below are both moved back by 24 hours.
    const DateTime before = Data::UtcNow();
    auto d = UserData::Load(*store);
    const DateTime after = Data::UtcNow();
    ExpectFresh(*d);
    // The daily-reward clock starts one day back, so the first reward pays one day.
    EXPECT_GE(d->DailyRewardClaimDateTime(), before - hours(24));
    EXPECT_LE(d->DailyRewardClaimDateTime(), after - hours(24));
    // Checked on the open store and again after reopening, so neither a pending nor a flushed
    // write can slip through.
    EXPECT_FALSE(store->HasKey(UserData::DATA));
    Reopen();
    EXPECT_FALSE(store->HasKey(UserData::DATA));
}

TEST_F(UserDataTest, EmptyTextIsAFreshState) {
    LogCapture log;
    auto d = LoadText("");
    ExpectFresh(*d);
    // No error line and no kept copy: this is what separates a text without content from the
    // damaged texts further down.
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(UserData::KeptCopies(*store).empty());
}

TEST_F(UserDataTest, SavedTextHasTheFourteenKeysInOrder) {
    auto d = UserData::Load(*store);
    // A price of 0 lets the purchases go through without touching the coins, which are 0 in a
    // fresh state.
    d->OnIngredientBought(IngredientType::Banana, 0);
    d->OnIngredientBought(IngredientType::Cherry, 0);
    d->UnlockTab(TabType::Berries);
    d->RegisterCurrentLevelIngredients(4);
    d->OnItemBought("glass_2", 0);
    d->GlassId = "glass_2";
    ASSERT_TRUE(d->Save());

    Reopen();
    // The ordered JSON type keeps keys as they stand in the text. The default nlohmann type sorts
    // them by name, which would make the order check below meaningless.
    const Json j = Json::parse(store->GetString(UserData::DATA));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Level", "Hints", "Coins", "Sound", "Haptic", "Ads",
                                              "DailyRewardClaimCollect", "RouletteRotate", "GlassId",
                                              "BackgroundId", "boughtIngredients", "boughtItems",
                                              "unlockedTabs", "history"}));
    // Enumerations are stored as their numbers, flags as booleans, ids as strings.
    EXPECT_EQ(j["boughtIngredients"], Json::array({2, 35}));
    // Fruits, stored as 0, comes from the fresh state, and Berries, stored as 2, from the unlock.
    // Renumbering an enumeration would change the meaning of texts already saved.
    EXPECT_EQ(j["unlockedTabs"], Json::array({0, 2}));
    EXPECT_EQ(j["history"], Json::array({4}));
    EXPECT_EQ(j["Sound"], true);
    EXPECT_EQ(j["GlassId"], "glass_2");
    EXPECT_EQ(j["BackgroundId"], "");
    EXPECT_EQ(j["Level"], 1);
    EXPECT_EQ(j["DailyRewardClaimCollect"], d->DailyRewardClaimCollect);
}

TEST_F(UserDataTest, SavedStateLoadsBackUnchanged) {
    auto d = UserData::Load(*store);
    d->Level = 42;
    d->Hints = 65535;
    // Above 2,147,483,647, so a signed 32-bit step anywhere between saving and loading would show
    // up as a wrong value.
    d->Coins = 4'000'000'000u;
    d->SwitchSound();
    d->SwitchHaptic();
    d->AdsDisabled();
    // The two clocks are set as raw numbers at both ends of the 64-bit range, so a detour through
    // floating point, which is exact only up to 2^53, would lose digits.
    d->DailyRewardClaimCollect = std::numeric_limits<std::int64_t>::min();
    d->RouletteRotate = std::numeric_limits<std::int64_t>::max();
    // The quotes have to be escaped in the JSON text, and the last two bytes are one UTF-8
    // character that must come back byte for byte.
    d->BackgroundId = "bg \"quoted\" \xC3\xA9";
    // The lists are compared in order below, so saving must neither sort them nor drop entries.
    d->boughtIngredients = {IngredientType::Lime, IngredientType::Cherry};
    d->boughtItems = {"a", "b"};
    d->unlockedTabs = {TabType::Fruits, TabType::Vegetables, TabType::Berries};
    d->history = {1, 255, 3};
    ASSERT_TRUE(d->Save());

    Reopen();
    auto e = UserData::Load(*store);
    EXPECT_EQ(e->Level, 42);
    EXPECT_EQ(e->Hints, 65535);
    EXPECT_EQ(e->Coins, 4'000'000'000u);
    EXPECT_FALSE(e->Sound);
    EXPECT_FALSE(e->Haptic);
    EXPECT_FALSE(e->Ads);
    EXPECT_EQ(e->DailyRewardClaimCollect, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(e->RouletteRotate, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(e->GlassId, "");
    EXPECT_EQ(e->BackgroundId, d->BackgroundId);
    EXPECT_EQ(e->boughtIngredients, d->boughtIngredients);
    EXPECT_EQ(e->boughtItems, d->boughtItems);
    EXPECT_EQ(e->unlockedTabs, d->unlockedTabs);
    EXPECT_EQ(e->history, d->history);
}

TEST_F(UserDataTest, UnsavedChangesAreLostOnTheNextLoad) {
    auto d = UserData::Load(*store);
    d->AddCoins(10);
    ASSERT_TRUE(d->Save());
    d->AddCoins(5);
    // AddCoins changes only the object. Load builds a new one from the stored text, so the 5 coins
    // added after the save are missing even though the store was never closed.
    EXPECT_EQ(UserData::Load(*store)->Coins, 10u);
}

TEST_F(UserDataTest, MissingKeysKeepTheirConstructedValue) {
    LogCapture log;
    // An unknown key is skipped without an error, even with an array as its value, and Hints is
    // found although it stands after Coins, unlike in a saved text.
    auto d = LoadText(R"({"Level": 7, "Coins": 30, "SomethingNew": [1, 2], "Hints": 2})");
    EXPECT_EQ(d->Level, 7);
    EXPECT_EQ(d->Coins, 30u);
    EXPECT_EQ(d->Hints, 2);
    // Not in the text: as constructed, not as in a fresh state.
    EXPECT_FALSE(d->Sound);
    EXPECT_FALSE(d->Haptic);
    EXPECT_FALSE(d->Ads);
    EXPECT_TRUE(d->unlockedTabs.empty());
    EXPECT_TRUE(d->history.empty());
    // Zero is the file time of the year 1601, whereas a fresh state starts this clock one day
    // before now.
    EXPECT_EQ(d->DailyRewardClaimCollect, 0);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(UserDataTest, NullIdsMeanNoId) {
    // Null is accepted as the value of an id, while a number there, or null as the whole text,
    // counts as damage in the list further down.
    auto d = LoadText(R"({"Level": 3, "GlassId": null, "BackgroundId": "bg1"})");
    EXPECT_EQ(d->GlassId, "");
    EXPECT_EQ(d->BackgroundId, "bg1");
    EXPECT_TRUE(UserData::KeptCopies(*store).empty());
}

// These values sit on the last accepted step, and the damaged list holds the next one: 65535
// against 65536, 4294967295 against 4294967296, ingredient 35 against 36, history 255 against 256.
TEST_F(UserDataTest, ExtremeInRangeValuesLoad) {
    auto d = LoadText(
        R"({"Level": 65535, "Hints": 0, "Coins": 4294967295, "DailyRewardClaimCollect": -9223372036854775808,
            "unlockedTabs": [2], "boughtIngredients": [0, 35], "history": [0, 255]})");
    EXPECT_EQ(d->Level, 65535);
    EXPECT_EQ(d->Coins, 4294967295u);
    EXPECT_EQ(d->DailyRewardClaimCollect, std::numeric_limits<std::int64_t>::min());
    // Fruits is not added when the saved list lacks it; the list is taken as it stands.
    EXPECT_EQ(d->unlockedTabs, std::vector<TabType>{TabType::Berries});
    EXPECT_EQ(d->boughtIngredients,
              (std::vector<IngredientType>{IngredientType::Lime, IngredientType::Cherry}));
    EXPECT_EQ(d->history, (std::vector<std::uint8_t>{0, 255}));
    EXPECT_TRUE(UserData::KeptCopies(*store).empty());
}

// A damaged saved text must not stop the game: it is kept aside and the game starts fresh.
class DamagedUserDataTest : public UserDataTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedUserDataTest, IsKeptAsideAndTheStateStartsFresh) {
    const std::string text = GetParam();
    LogCapture log;
    auto d = LoadText(text);
    ExpectFresh(*d);
    // Exactly one line per damaged text. The test stops here otherwise, because the code below
    // indexes the first line.
    ASSERT_EQ(log.errors.size(), 1u);
    // The line names the key of the copy: PREFS_DAMAGED_<time found>.
    const auto at = log.errors[0].find("PREFS_DAMAGED_");
    ASSERT_NE(at, std::string::npos) << log.errors[0];
    // Cuts from the prefix up to the next space. If the key ends the line, find returns npos and
    // substr takes the rest.
    const std::string key = log.errors[0].substr(at, log.errors[0].find(' ', at) - at);
    // The store lists the same single key as the log line names, so the copy can be found either
    // way.
    EXPECT_EQ(UserData::KeptCopies(*store), std::vector<std::string>{key});
    // The copy was flushed: it survives reopening the store.
    Reopen();
    // The copy holds the original text unchanged, including a text that is not JSON at all.
    EXPECT_EQ(store->GetString(key), text);
    // The fresh state saves over the damaged text.
    d = UserData::Load(*store);
    ASSERT_TRUE(d->Save());
    EXPECT_EQ(UserData::Load(*store)->Hints, 5);
}

// The texts go from broken JSON, through valid JSON that is not an object, to objects with one bad
// value. Nothing is converted to fit: 1.5 is not cut to 1, true is not taken as 1 hint, and 1 is
// not taken as true. One unknown tab or ingredient number condemns the whole text, as in [0, 9],
// where 0 alone would be valid.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedUserDataTest,
    ::testing::Values("not json at all", R"({"Level": 3,)", "[1, 2, 3]", "42", R"("PREFS")", "null",
                      R"({"Level": -3})", R"({"Level": 65536})", R"({"Level": 1.5})", R"({"Hints": true})",
                      R"({"Coins": "abc"})", R"({"Coins": -1})", R"({"Coins": 4294967296})",
                      R"({"Sound": 1})", R"({"Ads": "false"})", R"({"DailyRewardClaimCollect": "yesterday"})",
                      R"({"RouletteRotate": 9223372036854775808})", R"({"GlassId": 5})",
                      R"({"unlockedTabs": [0, 9]})", R"({"unlockedTabs": 0})", R"({"unlockedTabs": [-1]})",
                      R"({"boughtIngredients": [77]})", R"({"boughtIngredients": [36]})",
                      R"({"boughtIngredients": ["Apple"]})", R"({"boughtItems": [1]})",
                      R"({"history": [256]})", R"({"history": {"0": 1}})"));

using TestSupport::DiskFull;

TEST_F(UserDataTest, SaveFailureIsReported) {
    auto d = UserData::Load(*store);
    d->AddCoins(10);
    // Puts 10 coins on disk as the known state that the failed save must leave intact.
    ASSERT_TRUE(d->Save());

    d->AddCoins(15);
    d->GlassId = std::string(64 * 1024, 'g');  // needs new pages on disk
    {
        // The block bounds the shortage: the disk-full object is destroyed at its end, before the
        // store is reopened and the save repeated.
        LogCapture log;
        DiskFull full(1024);
        ASSERT_TRUE(full.Ok());
        EXPECT_FALSE(d->Save());
        ASSERT_FALSE(log.errors.empty());
        // Only the last line is checked, since other errors may be logged before the save gives
        // its verdict.
        EXPECT_NE(log.errors.back().find("not saved"), std::string::npos) << log.errors.back();
    }
    // Nothing of the failed save reached the disk; once there is room again it saves.
    Reopen();
    EXPECT_EQ(UserData::Load(*store)->Coins, 10u);
    // Reopen destroyed the store that this object was loaded from, so it must be pointed at the
    // new one before it saves again.
    d->SetStore(store.get());
    EXPECT_TRUE(d->Save());
    // 10 saved plus 15 added in memory: the failed save did not undo the change in the object, so
    // a later save can still write it.
    EXPECT_EQ(UserData::Load(*store)->Coins, 25u);
}

TEST_F(UserDataTest, SaveIntoAVanishedFolderFails) {
    auto d = UserData::Load(*store);
    // The folder goes away under a store that is already open, so the failure must surface in Save
    // and not in Open.
    std::filesystem::remove_all(dir.Path());
    LogCapture log;
    EXPECT_FALSE(d->Save());
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(UserDataTest, SaveWithoutAStoreFails) {
    LogCapture log;
    // CreateFresh attaches no store, unlike Load, so Save has nowhere to write. It must return
    // false with one error line.
    UserData d = UserData::CreateFresh();
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(UserDataTest, ResetDeletesEveryKey) {
    auto d = UserData::Load(*store);
    ASSERT_TRUE(d->Save());
    // This key is not part of the player state. Reset must remove it as well, so it clears the
    // store and not just the data key.
    ASSERT_TRUE(store->SetString("lastShowedAdId", "3"));
    ASSERT_TRUE(store->Flush());
    ASSERT_TRUE(UserData::Reset(*store));
    // No Flush is called after Reset, so the keys being gone here shows that Reset wrote the
    // deletion to disk itself.
    Reopen();
    EXPECT_FALSE(store->HasKey(UserData::DATA));
    EXPECT_FALSE(store->HasKey("lastShowedAdId"));
}

// The answer is true when there are at least three entries and the last two both equal the count.
// So {1, 3, 3} matches 3, {3, 3} is too short, and {3, 1, 3} fails because its last two differ.
TEST(UserDataRules, RepeatTestNeedsMoreThanTwoEntries) {
    struct Case {
        std::vector<std::uint8_t> history;
        std::uint8_t count;
        bool same;
    };
    const Case cases[] = {
        {{}, 3, false},        {{3}, 3, false},
        {{3, 3}, 3, false},    {{1, 3, 3}, 3, true},
        {{3, 1, 3}, 3, false}, {{3, 3, 3}, 3, true},
        {{3, 3, 3}, 2, false}, {{2, 2, 5, 1, 1}, 1, true},
        {{1, 1, 2}, 1, false}, {{4, 4, 4, 4, 3}, 4, false},
    };
    for (const Case& c : cases) {
        UserData d;
        // The history is built through the public call, so the cases also rely on new entries
        // being added at the end.
        for (auto s : c.history) d.RegisterCurrentLevelIngredients(s);
        EXPECT_EQ(d.IsSameIngredientCount(c.count), c.same)
            << "history of " << c.history.size() << " entries, count " << int(c.count);
    }
}

TEST(UserDataRules, DoubleUnlockLogsAndChangesNothing) {
    LogCapture log;
    UserData d = UserData::CreateFresh();
    // A fresh state already has Fruits, so this first call is itself the double unlock.
    d.UnlockTab(TabType::Fruits);
    EXPECT_EQ(d.unlockedTabs, std::vector<TabType>{TabType::Fruits});
    ASSERT_EQ(log.errors, std::vector<std::string>{"Tab Fruits already unlocked!"});

    d.UnlockTab(TabType::Berries);
    d.UnlockTab(TabType::Berries);
    EXPECT_EQ(d.unlockedTabs, (std::vector<TabType>{TabType::Fruits, TabType::Berries}));
    EXPECT_TRUE(d.IsTabUnlocked(TabType::Berries));
    EXPECT_FALSE(d.IsTabUnlocked(TabType::Vegetables));
    EXPECT_EQ(log.errors.back(), "Tab Berries already unlocked!");
}

TEST(UserDataRules, DoubleIngredientBuyLogsAndKeepsTheCoins) {
    LogCapture log;
    UserData d;
    d.AddCoins(500);
    d.OnIngredientBought(IngredientType::BolgPepper, 120);
    EXPECT_EQ(d.Coins, 380u);
    // The duplicate check has to come before the charge: a second payment would leave 260 coins
    // instead of 380.
    d.OnIngredientBought(IngredientType::BolgPepper, 120);
    EXPECT_EQ(d.Coins, 380u);
    EXPECT_EQ(d.boughtIngredients, std::vector<IngredientType>{IngredientType::BolgPepper});
    EXPECT_EQ(log.errors, std::vector<std::string>{"Ingredient already bought BolgPepper"});
}

TEST(UserDataRules, DoubleItemBuyLogsTheIdAndKeepsTheCoins) {
    LogCapture log;
    UserData d;
    d.AddCoins(300);
    d.OnItemBought("glass_gold", 200);
    d.OnItemBought("glass_gold", 200);
    // 300 less one payment of 200. A second charge would have stopped at 0, so 100 shows that none
    // was taken.
    EXPECT_EQ(d.Coins, 100u);
    EXPECT_EQ(d.boughtItems, std::vector<std::string>{"glass_gold"});
    EXPECT_TRUE(d.IsItemBought("glass_gold"));
    // Ids match as a whole; a prefix of a bought id does not count.
    EXPECT_FALSE(d.IsItemBought("glass"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("glass_gold"), std::string::npos);
}

TEST(UserDataRules, CanAfford) {
    struct Case {
        std::uint32_t coins;
        std::uint32_t price;
        bool affordable;
    };
    // The cases with a price one above the coins guard against comparing by unsigned subtraction,
    // where 9 - 10 gives 4294967295 and looks affordable.
    const Case cases[] = {{0, 0, true},   {10, 10, true}, {9, 10, false},
                          {100, 0, true}, {0, 1, false},  {4294967295u, 4294967295u, true}};
    for (const Case& c : cases) {
        UserData d;
        d.Coins = c.coins;
        EXPECT_EQ(d.CanAfford(c.price), c.affordable) << c.coins << " coins, price " << c.price;
    }
}

TEST(UserDataRules, CountersStopAtTheirLimits) {
    UserData d;
    // 4294967290 + 10 is 4294967300, which would wrap to 4 in 32 bits.
    d.Coins = 4294967290u;
    d.AddCoins(10);
    EXPECT_EQ(d.Coins, 4294967295u);  // stops at the 32-bit limit instead of wrapping to a few coins
    d.OnLevelWin(100, false);
    EXPECT_EQ(d.Coins, 4294967295u);
    // The same trap in 16 bits: 65530 + 10 is 65540, which would wrap to 4.
    d.Hints = 65530;
    d.AddHints(10);
    EXPECT_EQ(d.Hints, 65535);  // 16-bit limit
    d.Hints = 0;
    d.OnHintUsed();
    EXPECT_EQ(d.Hints, 0);  // never wraps up to 65,535
    d.Level = 65535;
    d.OnLevelWin(0, true);
    EXPECT_EQ(d.Level, 65535);  // the 65,535th win keeps the last level, not level 0
    // OnItemBought does not turn down a price above the balance, so callers that want a refusal
    // have to ask CanAfford first.
    d.Coins = 10;
    d.OnItemBought("dear", 50);
    EXPECT_EQ(d.Coins, 0u);  // an overspend stops at 0

    // A new object clears the extreme values, so the rest checks ordinary steps.
    d = UserData();
    d.Coins = 3;
    d.Hints = 4;
    d.OnHintUsed();
    EXPECT_EQ(d.Hints, 3);

    d.Level = 9;
    // The second argument decides whether the level moves on. The coins are paid either way: 3 +
    // 75 is 78.
    d.OnLevelWin(75, false);
    EXPECT_EQ(d.Level, 9);
    EXPECT_EQ(d.Coins, 78u);
    // The largest 16-bit reward is added in 32 bits: 78 + 65535 is 65613.
    d.OnLevelWin(65535, true);
    EXPECT_EQ(d.Level, 10);
    EXPECT_EQ(d.Coins, 65613u);
}

TEST(UserDataRules, Switches) {
    UserData d = UserData::CreateFresh();
    d.SwitchSound();
    d.SwitchHaptic();
    d.AdsDisabled();
    EXPECT_FALSE(d.Sound);
    EXPECT_FALSE(d.Haptic);
    EXPECT_FALSE(d.Ads);
    d.SwitchSound();
    EXPECT_TRUE(d.Sound);
    // Unlike the two switches, this call only turns off, so repeating it does not bring the ads
    // back.
    d.AdsDisabled();
    EXPECT_FALSE(d.Ads);
}

TEST(UserDataRules, IsActive) {
    struct Case {
        const char* glass;
        const char* background;
        const char* id;
        bool active;
    };
    // An id is active if it matches the glass or the background. The fourth and fifth rows show
    // the two sides differ: an unset glass does not match the empty id, an unset background does.
    const Case cases[] = {
        {"g1", "b1", "g1", true}, {"g1", "b1", "b1", true}, {"g1", "b1", "x", false},
        {"", "b1", "", false},    {"", "", "", true},  // no background set: the empty id matches it
        {"g1", "", "b1", false},
    };
    for (const Case& c : cases) {
        UserData d;
        d.GlassId = c.glass;
        d.BackgroundId = c.background;
        EXPECT_EQ(d.IsActive(c.id), c.active) << c.glass << "/" << c.background << " id " << c.id;
    }
}

// A file time counts 100-nanosecond ticks from the start of 1601. The limit of 150,000 days below
// is about 410 years, which any present-day clock exceeds.
TEST(UserDataClock, FileTimeZeroIs1601) {
    UserData d;
    d.RouletteRotate = 0;
    const DateTime t = d.RouletteRotateDateTime();
    EXPECT_EQ(floor<days>(t), sys_days{year{1601} / January / 1});
    EXPECT_EQ(t, sys_days{year{1601} / January / 1});
    // So the last spin lies centuries back.
    EXPECT_GT(Data::WholeDaysBetween(t, Data::UtcNow()), 150'000);
}

TEST(UserDataClock, DateTimesAreStoredAsFileTimes) {
    struct Case {
        sys_days date;
        std::int64_t fileTime;
    };
    // One day is 86,400 seconds of 10,000,000 ticks, which gives the 864,000,000,000 of the second
    // row. The 1970 row is 134,774 such days.
    const Case cases[] = {
        {sys_days{year{1601} / January / 1}, 0},
        {sys_days{year{1601} / January / 2}, 864'000'000'000},
        {sys_days{year{1970} / January / 1}, 116'444'736'000'000'000},
        {sys_days{year{2000} / January / 1}, 125'911'584'000'000'000},
    };
    for (const Case& c : cases) {
        UserData d;
        d.SetDailyRewardClaimDateTime(c.date);
        // One second later than the other clock, so a setter writing to the wrong field would be
        // noticed.
        d.SetRouletteRotateDateTime(c.date + seconds(1));
        EXPECT_EQ(d.DailyRewardClaimCollect, c.fileTime);
        EXPECT_EQ(d.RouletteRotate, c.fileTime + 10'000'000);
        EXPECT_EQ(d.DailyRewardClaimDateTime(), c.date);
    }
}

TEST(UserDataClock, NowAsFileTime) {
    // The clock is read on both sides of the call, and equal values are allowed because all three
    // readings can fall into the same tick.
    const auto before = Data::ToFileTime(Data::ToDateTime(system_clock::now()));
    const auto now = Data::FileTimeNow();
    const auto after = Data::ToFileTime(Data::ToDateTime(system_clock::now()));
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    // Sub-tick parts of a system_clock point are dropped, not rounded up.
    const auto t = system_clock::time_point{} + nanoseconds(199);
    // 199 nanoseconds are one full tick of 100 and 99 left over, so the result is one tick after
    // the Unix epoch, not two.
    EXPECT_EQ(Data::ToFileTime(Data::ToDateTime(t)), Data::FILE_TIME_UNIX_EPOCH + 1);
}

TEST(UserDataClock, WholeDaysDropTheFraction) {
    const DateTime base = sys_days{year{2024} / March / 10};
    struct Case {
        DateTime to;
        std::int64_t days;
    };
    // The fraction is dropped towards zero in both directions: -12 hours give 0, and -50 hours
    // give -2 where rounding down would give -3.
    const Case cases[] = {
        {base, 0},
        {base + hours(23) + minutes(59), 0},
        {base + hours(24), 1},
        {base + hours(24 * 3 + 5), 3},
        {base - hours(12), 0},
        {base - hours(24), -1},
        {base - hours(50), -2},
    };
    for (const Case& c : cases) EXPECT_EQ(Data::WholeDaysBetween(base, c.to), c.days);
    // Far-apart stored clocks do not overflow.
    const DateTime oldest = Data::FromFileTime(std::numeric_limits<std::int64_t>::min());
    // The gap between these two is 2^64 - 1 ticks, more than a signed 64-bit count can hold, so
    // subtracting first and dividing afterwards would overflow. The signs below show that the
    // direction survives.
    const DateTime newest = Data::FromFileTime(std::numeric_limits<std::int64_t>::max());
    EXPECT_GT(Data::WholeDaysBetween(oldest, newest), 0);
    EXPECT_LT(Data::WholeDaysBetween(newest, oldest), 0);
}

}  // namespace
