#pragma once
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "blending/SmoothieGoalController.h"
#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "data/HapticConfig.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "platform/engine/Log.h"
#include "platform/sdk/HapticDevice.h"
#include "platform/storage/PreferenceStore.h"
#include "selection/TutorialController.h"
#include "services/HapticManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace TestSupport {

using LogLines = LogCapture;

// Every event dispatched on a dispatcher, in the order the dispatches finish.
class EventLog {
  public:
    explicit EventLog(Core::EventDispatcher& dispatcher)
        : dispatcher_(dispatcher), life_(dispatcher.Lifetime()) {
        id_ = dispatcher_.AddObserver([this](const Core::EventRecord& r) { records.push_back(r); });
    }
    // A dispatcher already gone (its level reloaded) is left alone.
    ~EventLog() {
        if (!life_.expired()) dispatcher_.RemoveObserver(id_);
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<Core::EventRecord> Of(Data::GameEvent e) const {
        std::vector<Core::EventRecord> out;
        for (const auto& r : records)
            if (r.type == e) out.push_back(r);
        return out;
    }
    int Count(Data::GameEvent e) const { return static_cast<int>(Of(e).size()); }
    // The payload of the last dispatch of E.
    template <Data::GameEvent E>
    Core::PayloadOf<E> Last() const {
        auto all = Of(E);
        return *all.back().template Payload<E>();
    }
    void Clear() { records.clear(); }

    std::vector<Core::EventRecord> records;

  private:
    Core::EventDispatcher& dispatcher_;
    std::weak_ptr<void> life_;
    int id_ = 0;
};

// The saved state over a real preference store in a temp folder and a small catalogue built in
// code: the settings a level's rules read, ready to be bound into an injector.
//   Fruits (tab from level 1):      Apple 0, Banana 0, Kiwi 0, Mango 100
//   Vegetables (tab from level 3):  Carrot 0, Tomato 50
//   Berries (tab from level 6):     Cherry 0, Grape 30
struct RulesWorld {
    RulesWorld() {
        store = Storage::PreferenceStore::Open(dir.Path());
        userData = Data::UserData::Load(*store);
        auto make = [](Data::IngredientType t, std::uint16_t price) {
            return std::make_shared<Data::Ingredient>(t, price, Data::IngredientImage());
        };
        using T = Data::IngredientType;
        ingredients = std::make_shared<Data::IngredientSettings>(
            std::vector<Data::IngredientPtr>{make(T::Apple, 0), make(T::Banana, 0), make(T::Kiwi, 0),
                                             make(T::Mango, 100)},
            std::vector<Data::IngredientPtr>{make(T::Carrot, 0), make(T::Tomato, 50)},
            std::vector<Data::IngredientPtr>{make(T::Cherry, 0), make(T::Grape, 30)});
        visual = std::make_shared<VisualSettings>();
        visual->SetTabSettings({Tab(Data::TabType::Fruits, 1), Tab(Data::TabType::Vegetables, 3),
                                Tab(Data::TabType::Berries, 6)});
        levels = std::make_shared<Data::LevelSettings>(
            std::vector<Data::LevelSetting>{Data::LevelSetting(1, {}, 1, 5)});
        match =
            std::make_shared<Data::MatchSettings>(std::vector<Data::MatchSettings::LevelSetting>{{1, 0.8f}});
        haptics = std::make_shared<Data::HapticConfig>();
        device = std::make_shared<Sdk::RecordingHapticDevice>();
    }

    static ::TabSettings Tab(Data::TabType tab, std::uint32_t level) {
        return ::TabSettings(tab, level, nullptr, "", Engine::Color{}, nullptr, {}, {});
    }

    // Marks exactly these ingredients available (as the level start would).
    void MakeAvailable(const std::vector<Data::IngredientType>& types) {
        for (const auto& i : ingredients->AllIngredients()) {
            bool on = false;
            for (auto t : types) on = on || i->IngredientType() == t;
            i->SetAvailable(on);
        }
    }

    Data::GoalConfig Layer(Data::IngredientType type, float persent) const {
        return Data::GoalConfig(ingredients->GetIngredient(type), persent);
    }

    // The saved state as a new level would read it.
    Data::UserData Reloaded() const { return *Data::UserData::Load(*store); }

    // Binds the saved state, the settings, the device and the level's services.
    void Bind(Core::Injector& in) {
        in.BindValue(userData);
        in.BindValue(visual);
        in.BindValue(ingredients);
        in.BindValue(levels);
        in.BindValue(match);
        in.BindValue(haptics);
        in.BindValue<Sdk::HapticDevice>(device);
        in.BindSingleton<DefaultNamespace::ISmoothieGoalController,
                         DefaultNamespace::SmoothieGoalController>();
        in.BindSingleton<DefaultNamespace::ITutorialController, DefaultNamespace::TutorialController>();
        in.BindSingleton<DefaultNamespace::IHapticManager, DefaultNamespace::HapticManager>();
    }

    TempDir dir;
    std::unique_ptr<Storage::PreferenceStore> store;
    std::shared_ptr<Data::UserData> userData;
    std::shared_ptr<Data::IngredientSettings> ingredients;
    std::shared_ptr<VisualSettings> visual;
    std::shared_ptr<Data::LevelSettings> levels;
    std::shared_ptr<Data::MatchSettings> match;
    std::shared_ptr<Data::HapticConfig> haptics;
    std::shared_ptr<Sdk::RecordingHapticDevice> device;
};

}  // namespace TestSupport
