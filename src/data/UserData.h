#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/Identifiers.h"
#include "data/FileTime.h"

namespace Storage {
class PreferenceStore;
}

namespace Data {

// The player's saved state: one JSON object stored under "PREFS" in the preference store.
// The operations change the record only; callers Save right after.
class UserData {
  public:
    static constexpr const char* DATA = "PREFS";
    // Kept copies: a damaged saved text is kept under DAMAGED_DATA + "_" + the UTC time it was
    // found (PREFS_DAMAGED_20261223T172814.123Z), a save replaced by a restore under
    // REPLACED_DATA + "_" + the time. The newest KEPT_COPIES of each kind are kept.
    static constexpr const char* DAMAGED_DATA = "PREFS_DAMAGED";
    static constexpr const char* REPLACED_DATA = "PREFS_REPLACED";
    static constexpr int KEPT_COPIES = 5;
    static constexpr int COUNT_REPEAT_INGREDIENT = 2;
    static constexpr std::uint16_t FREE_HINTS_COUNT = 5;
    static constexpr std::uint16_t DEFAULT_LEVEL = 1;

    // Stored fields, in the order of the keys of the saved text.
    std::uint16_t Level = 0;
    std::uint16_t Hints = 0;
    std::uint32_t Coins = 0;
    bool Sound = false;
    bool Haptic = false;
    bool Ads = false;
    std::int64_t DailyRewardClaimCollect = 0;  // file time
    std::int64_t RouletteRotate = 0;           // file time
    std::string GlassId;                       // empty: none
    std::string BackgroundId;                  // empty: none
    std::vector<IngredientType> boughtIngredients;
    std::vector<std::string> boughtItems;
    std::vector<TabType> unlockedTabs;
    std::vector<std::uint8_t> history;

    // The constructed record: numbers zero, flags off, lists empty, no ids, no store.
    UserData() = default;

    // The state of a first run: level 1, five hints, Fruits unlocked, sound, vibration and ads on,
    // the daily-reward clock one day in the past.
    static UserData CreateFresh();

    // Reads the saved text. Nothing stored: the fresh state (not saved). Keys the record does
    // not have are ignored; missing keys keep their constructed value. The record saves into
    // `store`, except when noted below.
    // - The store cannot be read (busy past its wait, I/O error): one error line, the fresh
    //   state in memory only; this record saves nothing over the stored text (the next level's
    //   Load reads it again).
    // - A text that is not a JSON object (or nested too deep), or holds a value of the wrong
    //   type or out of range: kept under its own DAMAGED_DATA key, one error line naming it, and
    //   the fresh state. When no copy can be kept the fresh state is not saved.
    // - Level below 1 (missing, or 0): the text is kept the same way and the level is 1.
    static std::shared_ptr<UserData> Load(Storage::PreferenceStore& store);
    // The record held by a saved text, or nullopt with a short reason in `error`.
    static std::optional<UserData> FromText(std::string_view text, std::string* error = nullptr);
    // Kept copies in the store, oldest first within each kind.
    static std::vector<std::string> KeptCopies(const Storage::PreferenceStore& store);
    // Keeps `text` under a new key `prefix`_<UTC time>, drops the oldest beyond KEPT_COPIES and
    // flushes. The key, or "" when the store refused.
    static std::string KeepCopy(Storage::PreferenceStore& store, const std::string& prefix,
                                const std::string& text);
    // Puts the kept copy `key` back as the saved state; the save it replaces is kept under
    // REPLACED_DATA first. False when the copy is missing or cannot be read as a saved state, or
    // the store refused; `message` says what happened in one line.
    static bool Restore(Storage::PreferenceStore& store, const std::string& key, std::string& message);
    // Deletes every key of the store and flushes it.
    static bool Reset(Storage::PreferenceStore& store);

    // Writes the record under DATA and flushes the store. False (with an error line) when the
    // record could not be written, e.g. a read-only folder or a full disk; false without a
    // write for a record held in memory only. Either way the store counts a lost save.
    bool Save();
    // True when this record must not be saved over the stored text (it could not be read).
    bool MemoryOnly() const { return memoryOnly_; }

    // The saved text of this record.
    nlohmann::ordered_json ToJson() const;
    // The record held by `json`; nullopt with a reason in `error` when a field is unusable.
    static std::optional<UserData> FromJson(const nlohmann::ordered_json& json, std::string* error = nullptr);

    Storage::PreferenceStore* Store() const { return store_; }
    void SetStore(Storage::PreferenceStore* store) { store_ = store; }

    DateTime DailyRewardClaimDateTime() const { return FromFileTime(DailyRewardClaimCollect); }
    void SetDailyRewardClaimDateTime(DateTime time) { DailyRewardClaimCollect = ToFileTime(time); }
    DateTime RouletteRotateDateTime() const { return FromFileTime(RouletteRotate); }
    void SetRouletteRotateDateTime(DateTime time) { RouletteRotate = ToFileTime(time); }

    void SwitchSound() { Sound = !Sound; }
    void SwitchHaptic() { Haptic = !Haptic; }

    void RegisterCurrentLevelIngredients(std::uint8_t count) { history.push_back(count); }
    // True when each of the last COUNT_REPEAT_INGREDIENT goal sizes equals `count`; needs more
    // than COUNT_REPEAT_INGREDIENT entries in the history.
    bool IsSameIngredientCount(std::uint8_t count) const;

    // Counters stop at their limits instead of wrapping: Level and Hints at 65,535, Coins at
    // 4,294,967,295, and none below 0.
    void OnLevelWin(std::uint16_t coins, bool upLevel);
    void AddHints(std::uint16_t hints);
    void OnHintUsed();
    bool CanAfford(std::uint32_t price) const { return Coins >= price; }
    void AddCoins(std::uint16_t amount);
    void AdsDisabled() { Ads = false; }

    bool IsTabUnlocked(TabType tab) const;
    void UnlockTab(TabType tab);
    void OnIngredientBought(IngredientType type, std::uint16_t price);

    bool IsItemBought(const std::string& id) const;
    bool IsActive(const std::string& id) const;
    void OnItemBought(const std::string& id, std::uint16_t price);

  private:
    Storage::PreferenceStore* store_ = nullptr;
    bool memoryOnly_ = false;
};

}  // namespace Data
