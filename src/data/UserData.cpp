/*
 * Keeps the player's progress as one JSON text in the preference store and applies the game's
 * changes to it. Load tries a save held in memory first, then the stored text, and falls back to a
 * fresh state; reading goes through FromText and FromJson, writing through ToJson and Save. Text
 * that Load cannot use as it stands is copied aside before a later Save may replace it, and when
 * that fails memoryOnly_ blocks saving. Restore puts such a copy back. The remaining methods
 * change fields only, with counters that stop at their limits.
 */
#include "data/UserData.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace Data {
namespace {

using Json = nlohmann::ordered_json;

// The integer held by `v`, when it is a JSON integer that fits [min, max].
std::optional<std::int64_t> IntegerIn(const Json& v, std::int64_t min, std::int64_t max) {
    std::int64_t value;
    // The library also reports unsigned numbers as integers, so this test has to come first. A
    // value above the signed 64-bit maximum would turn negative in the cast and is refused before
    // it. Numbers with a fraction or exponent, such as 5.0, are floats and end in nullopt.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        value = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        value = v.get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

// Reads the fields of a saved text one by one; the first unusable one stops the reading.
class FieldReader {
  public:
    // Keeps references only, so both arguments must outlive the reader. The error text doubles as
    // the state flag and must be empty at the start.
    FieldReader(const Json& json, std::string& error) : json_(json), error_(error) {}

    bool Ok() const { return error_.empty(); }

    template <class T>
    void Unsigned(const char* key, T& out) {
        const Json* v = Find(key);
        if (!v) return;
        // The limit follows from the field's type: a 16-bit field takes 65535 and refuses 65536.
        if (auto i = IntegerIn(*v, 0, static_cast<std::int64_t>(std::numeric_limits<T>::max())))
            out = static_cast<T>(*i);
        else
            Fail(key, "is not an integer from 0 to " + std::to_string(std::numeric_limits<T>::max()));
    }

    void Signed64(const char* key, std::int64_t& out) {
        const Json* v = Find(key);
        if (!v) return;
        if (auto i = IntegerIn(*v, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()))
            out = *i;
        else
            Fail(key, "is not a 64-bit integer");
    }

    void Bool(const char* key, bool& out) {
        const Json* v = Find(key);
        if (!v) return;
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Fail(key, "is not true or false");
    }

    // An id: a string; null also means that no id is set.
    void Id(const char* key, std::string& out) {
        const Json* v = Find(key);
        if (!v) return;
        if (v->is_string())
            out = v->get<std::string>();
        else if (v->is_null())
            out.clear();
        else
            Fail(key, "is not a string");
    }

    void Strings(const char* key, std::vector<std::string>& out) {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_array()) return Fail(key, "is not a list");
        // Collected aside and moved over at the end, so a bad entry halfway leaves `out` as it
        // was.
        std::vector<std::string> items;
        for (const auto& e : *v) {
            if (!e.is_string()) return Fail(key, "holds an entry that is not a string");
            items.push_back(e.get<std::string>());
        }
        out = std::move(items);
    }

    // A list of integers in [0, count), each converted to T.
    template <class T>
    void Numbers(const char* key, std::vector<T>& out, std::int64_t count, const char* what) {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_array()) return Fail(key, "is not a list");
        std::vector<T> items;
        for (const auto& e : *v) {
            // `count` itself is outside the range: with 256, the values 0 to 255 pass.
            auto i = IntegerIn(e, 0, count - 1);
            if (!i)
                return Fail(
                    key, std::string("holds ") + Engine::TextPrefix(e.dump(), 24) + ", which is not " + what);
            items.push_back(static_cast<T>(*i));
        }
        out = std::move(items);
    }

  private:
    // Null means either that the key is missing or that an earlier field failed. Callers leave
    // their field alone in both cases, which also keeps the first error from being overwritten by
    // a later one.
    const Json* Find(const char* key) {
        if (!Ok()) return nullptr;
        auto it = json_.find(key);
        return it == json_.end() ? nullptr : &*it;
    }
    void Fail(const char* key, const std::string& what) { error_ = std::string(key) + " " + what; }

    const Json& json_;
    std::string& error_;
};

}  // namespace

UserData UserData::CreateFresh() {
    UserData d;
    d.Level = DEFAULT_LEVEL;
    d.Sound = true;
    d.Haptic = true;
    d.Hints = FREE_HINTS_COUNT;
    d.unlockedTabs = {TabType::Fruits};
    d.Ads = true;
    // Backdated so that 24 hours counted from the last claim have already passed on the first run.
    d.SetDailyRewardClaimDateTime(UtcNow() - std::chrono::hours(24));
    return d;
}

namespace {

// The sum arrives in 64 bits, where adding two counters cannot overflow, and is cut to the limit
// of T before narrowing. For a 16-bit counter 65530 + 10 gives 65540, which becomes 65535.
template <class T>
T Saturated(std::uint64_t value) {
    return static_cast<T>(std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
}

}  // namespace

// Assigning a parsed record over `result` replaces store_ and memoryOnly_ as well, and a parsed
// record has no store. Each branch therefore sets them after the move; setting them earlier would
// lose them.
std::shared_ptr<UserData> UserData::Load(Storage::PreferenceStore& store) {
    using Status = Storage::PreferenceStore::ReadStatus;
    const std::string data = DATA;
    UserData result = CreateFresh();
    result.store_ = &store;

    // A save of this run that the disk refused is newer than anything stored: play on from it.
    if (const std::string* unsaved = store.Unsaved(DATA)) {
        // If the held text does not parse, control falls through to the stored text.
        if (auto held = FromText(*unsaved)) {
            result = std::move(*held);
            result.store_ = &store;
            return std::make_shared<UserData>(std::move(result));
        }
    }
    const auto read = store.ReadString(DATA);

    // The stored text may be intact although it cannot be read now, so this record must not be
    // written over it. With memoryOnly_ set, Save returns before touching the text.
    if (read.status == Status::Busy || read.status == Status::Error) {
        Engine::Log::Error("Saved data under " + data + " cannot be read (" + read.error +
                           "); playing this level from a fresh state that is not saved, the stored data is "
                           "left as it is and read again at the next level");
        result.memoryOnly_ = true;
        return std::make_shared<UserData>(std::move(result));
    }
    if (read.status == Status::Absent || read.value.empty())
        return std::make_shared<UserData>(std::move(result));

    // A blob's bytes are read as the text; a number or null is no saved state.
    std::string error;
    std::optional<UserData> parsed = FromText(read.value, &error);
    // FromJson accepts Level 0, so the check is made here. Only the level is corrected: coins,
    // purchases and the other fields of the parsed record are kept.
    if (parsed && parsed->Level < DEFAULT_LEVEL) {
        // Level 0 (no Level, or a counter of older builds that wrapped) has no level to play.
        const std::string key = KeepCopy(store, DAMAGED_DATA, read.value);
        if (key.empty()) {
            Engine::Log::Error("Saved data under " + data + " has Level " + std::to_string(parsed->Level) +
                               " and no copy could be kept; playing from level 1 without saving this run");
            result = std::move(*parsed);
            result.memoryOnly_ = true;
        } else {
            Engine::Log::Error("Saved data under " + data + " has Level " + std::to_string(parsed->Level) +
                               "; kept a copy under " + key + " and playing from level 1");
            result = std::move(*parsed);
        }
        result.Level = DEFAULT_LEVEL;
        result.store_ = &store;
        return std::make_shared<UserData>(std::move(result));
    }
    if (parsed) {
        result = std::move(*parsed);
        result.store_ = &store;
        return std::make_shared<UserData>(std::move(result));
    }

    const std::string what = "Saved data under " + data + " is damaged (" + error + ", starting \"" +
                             Engine::TextPrefix(read.value, 32) + "\"); ";
    // The copy has to exist before the record is returned, because its first Save writes over the
    // damaged text. Without a copy, saving is switched off instead.
    const std::string key = KeepCopy(store, DAMAGED_DATA, read.value);
    if (key.empty()) {
        Engine::Log::Error(what + "no copy could be kept, so playing from a fresh state that is not saved");
        result.memoryOnly_ = true;
    } else {
        Engine::Log::Error(what + "kept it under " + key + " and starting from a fresh state");
    }
    return std::make_shared<UserData>(std::move(result));
}

// Both kinds of failure, text that does not parse and fields that do not fit, come back as
// nullopt. `error` may be null and is written only on failure.
std::optional<UserData> UserData::FromText(std::string_view text, std::string* error) {
    std::string reason;
    const auto json = Engine::ParseJson(text, reason);
    if (!json) {
        if (error) *error = "not valid JSON: " + reason;
        return std::nullopt;
    }
    return FromJson(*json, error);
}

// Damaged copies come first, then replaced ones. Restore accepts only keys from this list, so it
// cannot be pointed at another preference.
std::vector<std::string> UserData::KeptCopies(const Storage::PreferenceStore& store) {
    std::vector<std::string> keys = store.KeysWithPrefix(DAMAGED_DATA);
    for (auto& key : store.KeysWithPrefix(REPLACED_DATA)) keys.push_back(std::move(key));
    return keys;
}

std::string UserData::KeepCopy(Storage::PreferenceStore& store, const std::string& prefix,
                               const std::string& text) {
    const std::string base = prefix + "_" + Storage::UtcStamp();
    std::string key = base;
    // Copies made under the same stamp get a suffix, starting with "_2", so an earlier copy is not
    // overwritten.
    for (int n = 2; store.HasKey(key); ++n) key = base + "_" + std::to_string(n);
    // Callers read an empty key as a sign that the old text must stay where it is, so a copy
    // counts only once it is flushed.
    if (!store.SetString(key, text) || !store.Flush()) return {};
    // Only the newest few; the stamp sorts by time.
    auto kept = store.KeysWithPrefix(prefix + "_");
    // With seven copies the indexes 0 and 1 are deleted and five remain. Adding on the left avoids
    // size minus five, which would wrap for a shorter list.
    for (std::size_t i = 0; i + KEPT_COPIES < kept.size(); ++i) store.DeleteKey(kept[i]);
    store.Flush();
    return key;
}

// Checks the key, the copy's text and the current save before the first write, so a failure in
// those steps leaves the store untouched.
bool UserData::Restore(Storage::PreferenceStore& store, const std::string& key, std::string& message) {
    using Status = Storage::PreferenceStore::ReadStatus;
    const auto keys = KeptCopies(store);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        message = "no kept copy named " + Engine::TextPrefix(key, 60) + " (--list-saves shows them)";
        return false;
    }
    // The text is held in memory from here on. KeepCopy below may drop this very key when it is
    // the oldest of the replaced copies.
    const auto copy = store.ReadString(key);
    if (copy.status != Status::Text) {
        message = key + " cannot be read" + (copy.error.empty() ? std::string() : ": " + copy.error);
        return false;
    }
    std::string error;
    const auto record = FromText(copy.value, &error);
    if (!record) {
        message = key + " is not a saved state the game can read (" + error + ")";
        return false;
    }
    const auto current = store.ReadString(DATA);
    std::string replaced;
    if (current.status == Status::Busy || current.status == Status::Error) {
        message = "the saved state cannot be read (" + current.error + "), nothing was changed";
        return false;
    }
    // An absent or empty save has nothing worth keeping, and `replaced` then stays empty, which
    // also shortens the final message.
    if (current.status != Status::Absent && !current.value.empty()) {
        replaced = KeepCopy(store, REPLACED_DATA, current.value);
        if (replaced.empty()) {
            message = "the current saved state could not be kept aside, nothing was changed";
            return false;
        }
    }
    // The copy's text is written back unchanged instead of being rebuilt from the parsed record,
    // so keys the record does not know survive the restore.
    if (!store.SetString(DATA, copy.value) || !store.Flush()) {
        message = "the store refused the write, nothing was changed";
        return false;
    }
    // A copy with Level 0 is reported as level 1, the level at which Load will start it.
    message = "restored " + key + " (level " + std::to_string(std::max<int>(record->Level, DEFAULT_LEVEL)) +
              ", " + std::to_string(record->Coins) + " coins)" +
              (replaced.empty() ? std::string() : "; the save it replaced is kept under " + replaced);
    return true;
}

// The kept copies are keys of the same store and go too, so Restore has nothing to return to
// afterwards.
bool UserData::Reset(Storage::PreferenceStore& store) {
    return store.DeleteAll() && store.Flush();
}

bool UserData::Save() {
    if (memoryOnly_) {
        if (store_) store_->ReportLostSave();
        return false;
    }
    if (!store_) {
        Engine::Log::Error("Player data not saved: no preference store");
        return false;
    }
    // Compact output on one line. The replace handler puts a substitute character for invalid
    // UTF-8 in an id, where the default handler would throw and the save would be lost.
    const std::string text = ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    // Until the disk takes it, the run keeps its state in memory: the next level starts from it.
    store_->KeepUntilSaved(DATA, text);
    // A save counts only when the flush succeeds too. After a refusal, the text held above is what
    // the next Load finds through Unsaved.
    if (!store_->SetString(DATA, text) || !store_->Flush()) {
        Engine::Log::Error("Player data not saved: the preference store refused the write");
        store_->ReportLostSave();
        return false;
    }
    return true;
}

// The ordered type writes keys in the order they are assigned here. Names and number forms must
// match FromJson: a field added on one side only would be lost or never filled.
nlohmann::ordered_json UserData::ToJson() const {
    Json j = Json::object();
    j["Level"] = Level;
    j["Hints"] = Hints;
    j["Coins"] = Coins;
    j["Sound"] = Sound;
    j["Haptic"] = Haptic;
    j["Ads"] = Ads;
    j["DailyRewardClaimCollect"] = DailyRewardClaimCollect;
    j["RouletteRotate"] = RouletteRotate;
    j["GlassId"] = GlassId;
    j["BackgroundId"] = BackgroundId;
    Json ingredients = Json::array();
    for (auto t : boughtIngredients) ingredients.push_back(static_cast<std::int32_t>(t));
    j["boughtIngredients"] = std::move(ingredients);
    j["boughtItems"] = boughtItems;
    Json tabs = Json::array();
    for (auto t : unlockedTabs) tabs.push_back(static_cast<std::int32_t>(t));
    j["unlockedTabs"] = std::move(tabs);
    Json sizes = Json::array();
    for (auto s : history) sizes.push_back(s);
    j["history"] = std::move(sizes);
    return j;
}

std::optional<UserData> UserData::FromJson(const nlohmann::ordered_json& json, std::string* error) {
    std::string reason;
    if (!json.is_object()) {
        if (error) *error = "the text is not a JSON object";
        return std::nullopt;
    }
    // Starts from the constructed record, not from CreateFresh, so a text holding only Level 3
    // gives no hints, sound off and no unlocked tabs.
    UserData d;
    FieldReader r(json, reason);
    r.Unsigned("Level", d.Level);
    r.Unsigned("Hints", d.Hints);
    r.Unsigned("Coins", d.Coins);
    r.Bool("Sound", d.Sound);
    r.Bool("Haptic", d.Haptic);
    r.Bool("Ads", d.Ads);
    r.Signed64("DailyRewardClaimCollect", d.DailyRewardClaimCollect);
    r.Signed64("RouletteRotate", d.RouletteRotate);
    r.Id("GlassId", d.GlassId);
    r.Id("BackgroundId", d.BackgroundId);
    r.Numbers("boughtIngredients", d.boughtIngredients, INGREDIENT_COUNT, "an ingredient");
    r.Strings("boughtItems", d.boughtItems);
    r.Numbers("unlockedTabs", d.unlockedTabs, TAB_COUNT, "a tab");
    r.Numbers("history", d.history, 256, "a goal size");
    // One check is enough, since every read after the first failure does nothing. The partly
    // filled record is dropped.
    if (!r.Ok()) {
        if (error) *error = reason;
        return std::nullopt;
    }
    return d;
}

bool UserData::IsSameIngredientCount(std::uint8_t count) const {
    // At least three entries are needed, although two are compared: 4, 4 gives false for 4, while
    // 3, 4, 4 gives true. The check also keeps the iterator arithmetic below inside the list.
    if (history.size() < static_cast<size_t>(COUNT_REPEAT_INGREDIENT) + 1) return false;
    return std::all_of(history.end() - COUNT_REPEAT_INGREDIENT, history.end(),
                       [count](std::uint8_t s) { return s == count; });
}

// Coins are added whether or not the level goes up.
void UserData::OnLevelWin(std::uint16_t coins, bool upLevel) {
    if (upLevel) Level = Saturated<std::uint16_t>(std::uint64_t{Level} + 1);
    AddCoins(coins);
}

void UserData::AddHints(std::uint16_t hints) {
    Hints = Saturated<std::uint16_t>(std::uint64_t{Hints} + hints);
}

void UserData::OnHintUsed() {
    // The counter is unsigned, so a decrement at 0 would wrap to 65535.
    if (Hints > 0) --Hints;
}

void UserData::AddCoins(std::uint16_t amount) {
    Coins = Saturated<std::uint32_t>(std::uint64_t{Coins} + amount);
}

bool UserData::IsTabUnlocked(TabType tab) const {
    return std::find(unlockedTabs.begin(), unlockedTabs.end(), tab) != unlockedTabs.end();
}

// A second unlock is logged and ignored, which keeps each tab in the list once.
void UserData::UnlockTab(TabType tab) {
    if (IsTabUnlocked(tab)) {
        Engine::Log::Error("Tab " + std::string(TabName(tab)) + " already unlocked!");
        return;
    }
    unlockedTabs.push_back(tab);
}

// A repeated purchase returns before the price is taken, so it costs nothing.
void UserData::OnIngredientBought(IngredientType type, std::uint16_t price) {
    if (std::find(boughtIngredients.begin(), boughtIngredients.end(), type) != boughtIngredients.end()) {
        Engine::Log::Error("Ingredient already bought " + std::string(IngredientName(type)));
        return;
    }
    boughtIngredients.push_back(type);
    // Stops at 0 instead of wrapping: 50 coins and a price of 80 leave 0, and the ingredient is
    // still owned. Whether the player can pay is a separate question, answered by CanAfford.
    Coins = Coins >= price ? Coins - price : 0;
}

bool UserData::IsItemBought(const std::string& id) const {
    return std::find(boughtItems.begin(), boughtItems.end(), id) != boughtItems.end();
}

bool UserData::IsActive(const std::string& id) const {
    if (!id.empty() && id == GlassId) return true;
    return id == BackgroundId;
}

// Follows the same order as OnIngredientBought: the duplicate check comes first, then the entry,
// then the price with a floor of 0.
void UserData::OnItemBought(const std::string& id, std::uint16_t price) {
    if (IsItemBought(id)) {
        Engine::Log::Error("Item already bought " + id);
        return;
    }
    boughtItems.push_back(id);
    Coins = Coins >= price ? Coins - price : 0;
}

}  // namespace Data
