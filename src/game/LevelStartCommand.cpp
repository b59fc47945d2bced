/*
 * Prepares a level in three steps that build on one another: the availability of tabs and
 * ingredients, then the generated goal, then the hints. The goal list is announced, prefetched,
 * copied into the hint queue and finally moved into the goal tracker. After that, clicks drive the
 * command: a click on the hinted ingredient removes the listener and shows the next hint, until
 * the queue is empty.
 */
#include "game/LevelStartCommand.h"

#include <algorithm>

#include "blending/SmoothieGoalGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace DefaultNamespace::Commands {

using Data::GameEvent;

void LevelStartCommand::Inject(Core::Injector& in) {
    userData_ = in.Get<Data::UserData>();
    ingredientSettings_ = in.Get<Data::IngredientSettings>();
    visualSettings_ = in.Get<VisualSettings>();
    levelSettings_ = in.Get<Data::LevelSettings>();
    goalController_ = in.Get<ISmoothieGoalController>();
    hapticManager_ = in.Get<IHapticManager>();
    if (in.HasBinding<Engine::Runtime>()) runtime_ = in.Get<Engine::Runtime>().get();
}

void LevelStartCommand::Execute() {
    UpdateIngredients();
    InitializeIngredients();
    ShowNextHint();
}

void LevelStartCommand::UpdateIngredients() {
    const std::uint32_t level = userData_->Level;
    // Tabs come first because the ingredient loop below reads their Available flag. A tab of level
    // 5 is closed at level 4 and opens at level 5.
    for (auto& tab : visualSettings_->TabSettings()) tab.SetAvailable(level >= tab.Level());

    const auto& bought = userData_->boughtIngredients;
    for (const auto& ingredient : ingredientSettings_->AllIngredients()) {
        const Data::IngredientType type = ingredient->IngredientType();
        const auto entry = ingredientSettings_->GetIngredient(type);
        // An ingredient with price 0 counts as owned without being bought; an owned one still
        // stays unavailable while its tab is closed.
        const bool owned =
            (entry && entry->Price() == 0) || std::find(bought.begin(), bought.end(), type) != bought.end();
        const Data::TabType tab = ingredientSettings_->GetTabType(*ingredient);
        ingredient->SetAvailable(owned && visualSettings_->GetTabSettings(tab).Available());
    }
    dispatcher->Dispatch<GameEvent::UpdateStates>();
}

void LevelStartCommand::InitializeIngredients() {
    std::vector<Data::GoalConfig> goals =
        SmoothieGoalGenerator::GenerateLevelGoals(*userData_, *levelSettings_, *ingredientSettings_);
    dispatcher->Dispatch<GameEvent::GoalsGenerated>(goals);
    // The goal's ingredients will be picked: their mash frames are decoded ahead, off the main
    // thread, so the first pick shows them without a stall.
    if (runtime_)
        for (const auto& goal : goals)
            for (const auto& frame : goal.Ingredient()->Sprites()) runtime_->Pictures().Prefetch(frame);
    // Copied before the move below, after which the local list must not be read.
    for (const auto& goal : goals) hints_.push(goal);
    goalController_->Init(std::move(goals));
    hapticManager_->Init();
}

void LevelStartCommand::ShowNextHint() {
    if (hints_.empty()) return;
    const Data::GoalConfig next = hints_.front();
    hints_.pop();
    const Data::Ingredient& ingredient = *next.Ingredient();
    currentHint_ = ingredient.IngredientType();
    dispatcher->Dispatch<GameEvent::ShowHint>(
        Data::HintConfig(currentHint_, ingredientSettings_->GetTabType(ingredient)));
    // Added anew for each hint and removed in OnIngredientClick before the next one, so this
    // command has at most one listener registered; an empty queue leaves none.
    dispatcher->AddListener<GameEvent::IngredientClick>(this, &LevelStartCommand::OnIngredientClick);
}

void LevelStartCommand::OnIngredientClick(const Data::IngredientClick& click) {
    if (!click.IsAvailable() || click.IngredientType() != currentHint_) return;
    dispatcher->RemoveListener<GameEvent::IngredientClick>(this, &LevelStartCommand::OnIngredientClick);
    ShowNextHint();
}

}  // namespace DefaultNamespace::Commands
