#include "data/UserData.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace Data {
namespace {

using Json = nlohmann::ordered_json;

// The integer held by `v`, when it is a JSON integer that fits [min, max].
std::optional<std::int64_t> IntegerIn(const Json& v, std::int64_t min, std::int64_t max) {
    std::int64_t value;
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
    FieldReader(const Json& json, std::string& error) : json_(json), error_(error) {}

    bool Ok() const { return error_.empty(); }

    template <class T>
    void Unsigned(const char* key, T& out) {
        const Json* v = Find(key);
        if (!v) return;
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
            auto i = IntegerIn(e, 0, count - 1);
            if (!i) return Fail(key, std::string("holds ") + e.dump() + ", which is not " + what);
            items.push_back(static_cast<T>(*i));
        }
        out = std::move(items);
    }

  private:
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
    d.SetDailyRewardClaimDateTime(UtcNow() - std::chrono::hours(24));
    return d;
}

std::shared_ptr<UserData> UserData::Load(Storage::PreferenceStore& store) {
    const std::string text = store.GetString(DATA);
    UserData result;
    if (text.empty()) {
        result = CreateFresh();
    } else {
        const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        std::string error;
        std::optional<UserData> parsed;
        if (json.is_discarded())
            error = "the text is not valid JSON";
        else
            parsed = FromJson(json, &error);
        if (parsed) {
            result = std::move(*parsed);
        } else {
            const bool kept = store.SetString(DAMAGED_DATA, text) && store.Flush();
            Engine::Log::Error(
                "Saved data under " + std::string(DATA) + " is damaged (" + error + "); " +
                (kept ? "kept it under " + std::string(DAMAGED_DATA) : "could not keep a copy") +
                " and starting from a fresh state");
            result = CreateFresh();
        }
    }
    result.store_ = &store;
    return std::make_shared<UserData>(std::move(result));
}

bool UserData::Reset(Storage::PreferenceStore& store) {
    return store.DeleteAll() && store.Flush();
}

bool UserData::Save() {
    if (!store_) {
        Engine::Log::Error("Player data not saved: no preference store");
        return false;
    }
    const std::string text = ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!store_->SetString(DATA, text) || !store_->Flush()) {
        Engine::Log::Error("Player data not saved: the preference store refused the write");
        return false;
    }
    return true;
}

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
    if (!r.Ok()) {
        if (error) *error = reason;
        return std::nullopt;
    }
    return d;
}

bool UserData::IsSameIngredientCount(std::uint8_t count) const {
    if (history.size() < static_cast<size_t>(COUNT_REPEAT_INGREDIENT) + 1) return false;
    return std::all_of(history.end() - COUNT_REPEAT_INGREDIENT, history.end(),
                       [count](std::uint8_t s) { return s == count; });
}

void UserData::OnLevelWin(std::uint16_t coins, bool upLevel) {
    if (upLevel) Level = static_cast<std::uint16_t>(Level + 1);
    Coins += coins;
}

bool UserData::IsTabUnlocked(TabType tab) const {
    return std::find(unlockedTabs.begin(), unlockedTabs.end(), tab) != unlockedTabs.end();
}

void UserData::UnlockTab(TabType tab) {
    if (IsTabUnlocked(tab)) {
        Engine::Log::Error("Tab " + std::string(TabName(tab)) + " already unlocked!");
        return;
    }
    unlockedTabs.push_back(tab);
}

void UserData::OnIngredientBought(IngredientType type, std::uint16_t price) {
    if (std::find(boughtIngredients.begin(), boughtIngredients.end(), type) != boughtIngredients.end()) {
        Engine::Log::Error("Ingredient already bought " + std::string(IngredientName(type)));
        return;
    }
    boughtIngredients.push_back(type);
    Coins -= price;
}

bool UserData::IsItemBought(const std::string& id) const {
    return std::find(boughtItems.begin(), boughtItems.end(), id) != boughtItems.end();
}

bool UserData::IsActive(const std::string& id) const {
    if (!id.empty() && id == GlassId) return true;
    return id == BackgroundId;
}

void UserData::OnItemBought(const std::string& id, std::uint16_t price) {
    if (IsItemBought(id)) {
        Engine::Log::Error("Item already bought " + id);
        return;
    }
    boughtItems.push_back(id);
    Coins -= price;
}

}  // namespace Data
