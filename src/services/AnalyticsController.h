#pragma once
#include <memory>
#include <string>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "core/framework/Subscriptions.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/interfaces/IAnalyticsController.h"
#include "platform/sdk/Analytics.h"

// Level progression (start, complete with score, fail) and coin spending, driven by the level's
// events. Levels are named "level{0}" after the saved level at the moment of the event, so a
// completed level reports its own number.
class AnalyticsController : public DefaultNamespace::IAnalyticsController {
  public:
    static constexpr const char* LEVEL_NAME = "level{0}";
    static constexpr const char* COINS = "Coins";

    void Inject(Core::Injector& in);
    void Init();
    void Dispose();

    Core::EventDispatcher* Dispatcher = nullptr;

  private:
    std::string LevelName() const;
    void OnLevelStart();
    void OnLevelComplete(const Data::LevelComplete& result);
    void OnLevelFailed();
    void OnIngredientBought(Data::IngredientType type);

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::IngredientSettings> ingredientSettings_;
    Sdk::Analytics* analytics_ = nullptr;  // none: nothing is reported
    Core::Subscriptions subscriptions_;
};
