#pragma once
#include <memory>
#include <vector>

#include "core/events/Identifiers.h"
#include "data/LevelSettings.h"

namespace DefaultNamespace {

// The level's goal tracker: the poured layers, the goal layers and the fill level.
class ISmoothieGoalController {
  public:
    virtual ~ISmoothieGoalController() = default;
    virtual const std::vector<Data::GoalConfig>& ProgressConfigs() const = 0;
    virtual const std::vector<Data::GoalConfig>& GoalConfigs() const = 0;
    virtual Data::IngredientType CurrentGoal() const = 0;
    virtual float CurrentPercent() const = 0;
    virtual bool IsFreeHintLevel() const = 0;
    virtual void Init(std::vector<Data::GoalConfig> goalConfigs) = 0;
};

}  // namespace DefaultNamespace
