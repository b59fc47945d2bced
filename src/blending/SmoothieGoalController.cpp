/*
 * Scores the poured layers against the goal and decides when the level ends. Init stores the goal
 * and subscribes; an ingredient change opens a layer, and each squeezed drop raises that layer's
 * top, recomputes the match and dispatches progress. A complete match or a full glass leads to
 * CompleteLevel, which unsubscribes, announces the result and records a win. Persent values are
 * cumulative heights from the bottom, not thicknesses.
 */
#include "blending/SmoothieGoalController.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace DefaultNamespace {

using Data::GameEvent;

namespace {

Data::IngredientType TypeOf(const Data::GoalConfig& layer) {
    return layer.Ingredient() ? layer.Ingredient()->IngredientType() : Data::IngredientType::None;
}

}  // namespace

void SmoothieGoalController::Inject(Core::Injector& in) {
    Dispatcher = &in.Dispatcher();
    matchSettings_ = in.Get<Data::MatchSettings>();
    userData_ = in.Get<Data::UserData>();
    visualSettings_ = in.Get<VisualSettings>();
}

// Finds the first goal layer whose top is strictly above the current fill. With tops 0.3, 0.7 and
// 1.0, a fill of 0.3 already answers the second layer; at or beyond the last top the answer stays
// the last layer.
Data::IngredientType SmoothieGoalController::CurrentGoal() const {
    if (goalConfigs_.empty()) return Data::IngredientType::None;
    for (const auto& goal : goalConfigs_)
        if (goal.Persent() > currentPercent_) return TypeOf(goal);
    return TypeOf(goalConfigs_.back());
}

bool SmoothieGoalController::IsFreeHintLevel() const {
    return visualSettings_->FreeHintLevel() >= static_cast<int>(userData_->Level);
}

void SmoothieGoalController::Init(std::vector<Data::GoalConfig> goalConfigs) {
    progressConfigs_.clear();
    goalConfigs_ = std::move(goalConfigs);
    if (goalConfigs_.empty()) {
        // Without a last layer there is no fill level to score against.
        Engine::Log::Error("SmoothieGoalController: no goal layers, the level is not tracked");
        return;
    }
    // Tops are cumulative, so the last one is the total thickness that can be matched.
    targetPercent_ = goalConfigs_.back().Persent();
    subscriptions_
        .Listen<GameEvent::IngredientChange>(*Dispatcher, this, &SmoothieGoalController::OnIngredientChange)
        .Listen<GameEvent::JuiceSqueezed>(*Dispatcher, this, &SmoothieGoalController::OnJuiceSqueezed);
}

void SmoothieGoalController::Stop() {
    subscriptions_.Clear();
}

void SmoothieGoalController::OnIngredientChange(const Data::IngredientPtr& ingredient) {
    if (!ingredient) {
        Engine::Log::Error("IngredientChange without an ingredient");
        return;
    }
    const Data::IngredientType type = ingredient->IngredientType();
    // Sent before the same-ingredient return below, so listeners hear of a repeated choice too.
    Dispatcher->Dispatch<GameEvent::RightIngredientUpdate>(type);

    // Pouring the same ingredient again continues its layer.
    if (!progressConfigs_.empty() && TypeOf(progressConfigs_.back()) == type) return;
    progressConfigs_.emplace_back(ingredient, 0.f);

    const std::size_t poured = progressConfigs_.size();
    const bool onStep = poured % INTERSTITIAL_LAYER_STEP == 0;
    const bool due = goalConfigs_.size() >= INTERSTITIAL_GOAL_SIZE && onStep;
    // A count off the step rearms the switch that a request clears. With five goal layers,
    // requests go out at the 3rd and 6th poured layers, and the 4th rearms in between.
    if (!onStep) interstitialSwitch_ = true;
    if (due && interstitialSwitch_) {
        interstitialSwitch_ = false;
        Engine::Log::Info("Ingred inter: True");
        Dispatcher->Dispatch<GameEvent::InterstitialRequest>();
    }
}

// Example: goal A to 0.4, B to 1.0; poured A to 0.5, C to 0.6, B to 1.0. A earns min(0.5, 0.4) =
// 0.4, C earns nothing, B earns min(0.4, 0.6) = 0.4, so the sum is 0.8.
float SmoothieGoalController::MatchedShare(const std::vector<Data::GoalConfig>& poured,
                                           const std::vector<Data::GoalConfig>& goals) {
    float sum = 0.f;
    std::size_t k = 0;
    float pouredBelow = 0.f;  // top of the previous poured layer, matched or not
    for (const auto& layer : poured) {
        if (!(layer.Persent() > 0.f)) continue;  // chosen but not poured into
        if (k >= goals.size()) break;
        const float pouredThickness = layer.Persent() - pouredBelow;
        pouredBelow = layer.Persent();
        // A wrong layer does not advance k: the goal layer stays open for a later pour, and those
        // above it earn nothing until it is matched.
        if (TypeOf(layer) != TypeOf(goals[k])) continue;
        const float goalBelow = k == 0 ? 0.f : goals[k - 1].Persent();
        const float goalThickness = goals[k].Persent() - goalBelow;
        sum = sum + std::min(pouredThickness, goalThickness);
        ++k;
    }
    return sum;
}

void SmoothieGoalController::OnJuiceSqueezed(float fill) {
    currentPercent_ = fill;
    if (!progressConfigs_.empty()) progressConfigs_.back().SetPersent(fill);

    // Relative to the goal's own top, so 0.4 matched of a goal ending at 0.8 gives 0.5.
    const float ratio = MatchedShare(progressConfigs_, goalConfigs_) / targetPercent_;
    Dispatcher->Dispatch<GameEvent::ProgressUpdate>(ratio);

    if (ratio < 1.f && currentPercent_ < 1.f) return;
    CompleteLevel(ratio);
}

void SmoothieGoalController::CompleteLevel(float ratio) {
    const std::uint32_t level = userData_->Level;
    float threshold = 1.f;
    if (const auto match = (*matchSettings_)[level])
        threshold = *match;
    else
        Engine::Log::Error("No MatchSettings row for level " + std::to_string(level) +
                           ", only a complete match wins");
    // Unsubscribes before announcing the result, because drops still falling keep raising
    // JuiceSqueezed and could end the level twice.
    Stop();

    if (ratio < threshold) {
        Dispatcher->Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(false));
        return;
    }
    // The cast drops the fraction: a ratio of 0.876 pays 87. The cap keeps float rounding from
    // exceeding 100.
    const auto percent = static_cast<std::uint8_t>(std::min(100.f, ratio * 100.f));
    Dispatcher->Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, percent));
    // Listeners above still see the old level and balance.
    userData_->OnLevelWin(percent, true);
    userData_->Save();
}

}  // namespace DefaultNamespace
