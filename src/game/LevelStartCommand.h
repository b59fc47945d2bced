#pragma once
#include <memory>
#include <queue>

#include "core/framework/Mediation.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/IHapticManager.h"
#include "data/interfaces/ISmoothieGoalController.h"

namespace Engine {
class Runtime;
}

namespace DefaultNamespace::Commands {

// Starts the level: marks the usable tabs and ingredients, generates the goal, hands it to the
// tracker and walks the player through the goal ingredients with hints, one per click on the
// hinted, usable ingredient. Stays alive while it waits for that click.
class LevelStartCommand : public Core::Command {
  public:
    void Inject(Core::Injector& in);
    void Execute() override;

    Data::IngredientType CurrentHintIngredient() const { return currentHint_; }

  private:
    Engine::Runtime* runtime_ = nullptr;
    // Tabs open by level; ingredients usable when free or bought and their tab is open.
    void UpdateIngredients();
    void InitializeIngredients();
    void ShowNextHint();
    void OnIngredientClick(const Data::IngredientClick& click);

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::IngredientSettings> ingredientSettings_;
    std::shared_ptr<VisualSettings> visualSettings_;
    std::shared_ptr<Data::LevelSettings> levelSettings_;
    std::shared_ptr<ISmoothieGoalController> goalController_;
    std::shared_ptr<IHapticManager> hapticManager_;

    std::queue<Data::GoalConfig> hints_;
    Data::IngredientType currentHint_ = Data::IngredientType::None;
};

}  // namespace DefaultNamespace::Commands
