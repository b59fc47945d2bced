/*
 * Turns level and purchase events into analytics calls. Inject supplies the dispatcher and
 * services, so it must run before Init, which subscribes the handlers; Dispose drops them again.
 * Without an analytics service the handlers still run but send nothing.
 */
#include "services/AnalyticsController.h"

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

using Data::GameEvent;

void AnalyticsController::Inject(Core::Injector& in) {
    Dispatcher = &in.Dispatcher();
    userData_ = in.Get<Data::UserData>();
    ingredientSettings_ = in.Get<Data::IngredientSettings>();
    analytics_ = in.Get<Engine::Runtime>()->GetService<Sdk::Analytics>();
}

void AnalyticsController::Init() {
    if (analytics_) analytics_->Initialize();
    // Dropping old subscriptions first keeps a second Init from reporting every event twice.
    subscriptions_.Clear();
    subscriptions_.Listen<GameEvent::LevelComplete>(*Dispatcher, this, &AnalyticsController::OnLevelComplete)
        .Listen<GameEvent::LevelStart>(*Dispatcher, this, &AnalyticsController::OnLevelStart)
        .Listen<GameEvent::IngredientBought>(*Dispatcher, this, &AnalyticsController::OnIngredientBought)
        .Listen<GameEvent::LevelFailed>(*Dispatcher, this, &AnalyticsController::OnLevelFailed);
}

void AnalyticsController::Dispose() {
    subscriptions_.Clear();
}

std::string AnalyticsController::LevelName() const {
    std::string name = LEVEL_NAME;
    // Replaces the three characters of the placeholder in a copy: saved level 12 gives "level12".
    return name.replace(name.find("{0}"), 3, std::to_string(userData_->Level));
}

void AnalyticsController::OnLevelStart() {
    if (analytics_) analytics_->ProgressionEvent(Sdk::ProgressionStatus::Start, LevelName());
}

void AnalyticsController::OnLevelComplete(const Data::LevelComplete& result) {
    // A LevelComplete without a win sends nothing; failures are reported from LevelFailed.
    if (!result.Win() || !analytics_) return;
    analytics_->ProgressionEvent(Sdk::ProgressionStatus::Complete, LevelName(), result.Percent());
}

void AnalyticsController::OnLevelFailed() {
    if (analytics_) analytics_->ProgressionEvent(Sdk::ProgressionStatus::Fail, LevelName());
}

void AnalyticsController::OnIngredientBought(Data::IngredientType type) {
    const auto ingredient = ingredientSettings_->GetIngredient(type);
    // Checked before analytics_, so an unknown ingredient is logged even when nothing can be sent.
    // It also guards the price lookup below.
    if (!ingredient) {
        Engine::Log::Error("Analytics: no ingredient " + std::string(Data::IngredientName(type)));
        return;
    }
    if (analytics_)
        analytics_->ResourceEvent(Sdk::ResourceFlow::Sink, COINS, static_cast<double>(ingredient->Price()),
                                  std::string(Data::IngredientName(type)), LevelName());
}
