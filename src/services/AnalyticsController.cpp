#include "services/AnalyticsController.h"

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
    Dispatcher->AddListener(GameEvent::LevelComplete, this, &AnalyticsController::OnLevelComplete);
    Dispatcher->AddListener(GameEvent::LevelStart, this, &AnalyticsController::OnLevelStart);
    Dispatcher->AddListener(GameEvent::IngredientBought, this, &AnalyticsController::OnIngredientBought);
    Dispatcher->AddListener(GameEvent::LevelFailed, this, &AnalyticsController::OnLevelFailed);
}

void AnalyticsController::Dispose() {
    if (!Dispatcher) return;
    Dispatcher->RemoveListener(GameEvent::LevelComplete, this, &AnalyticsController::OnLevelComplete);
    Dispatcher->RemoveListener(GameEvent::LevelStart, this, &AnalyticsController::OnLevelStart);
    Dispatcher->RemoveListener(GameEvent::IngredientBought, this, &AnalyticsController::OnIngredientBought);
    Dispatcher->RemoveListener(GameEvent::LevelFailed, this, &AnalyticsController::OnLevelFailed);
}

std::string AnalyticsController::LevelName() const {
    std::string name = LEVEL_NAME;
    return name.replace(name.find("{0}"), 3, std::to_string(userData_->Level));
}

void AnalyticsController::OnLevelStart() {
    if (analytics_) analytics_->ProgressionEvent(Sdk::ProgressionStatus::Start, LevelName());
}

void AnalyticsController::OnLevelComplete(const Core::EventRecord& e) {
    const auto* result = std::any_cast<Data::LevelComplete>(&e.data);
    if (!result || !result->Win() || !analytics_) return;
    analytics_->ProgressionEvent(Sdk::ProgressionStatus::Complete, LevelName(), result->Percent());
}

void AnalyticsController::OnLevelFailed() {
    if (analytics_) analytics_->ProgressionEvent(Sdk::ProgressionStatus::Fail, LevelName());
}

void AnalyticsController::OnIngredientBought(const Core::EventRecord& e) {
    const auto type = e.Data<Data::IngredientType>();
    const auto ingredient = ingredientSettings_->GetIngredient(type);
    if (!ingredient) {
        Engine::Log::Error("Analytics: no ingredient " + std::string(Data::IngredientName(type)));
        return;
    }
    if (analytics_)
        analytics_->ResourceEvent(Sdk::ResourceFlow::Sink, COINS, static_cast<double>(ingredient->Price()),
                                  std::string(Data::IngredientName(type)), LevelName());
}
