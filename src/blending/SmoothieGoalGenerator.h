#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"

namespace DefaultNamespace {

// The tables cannot produce a goal for this level (no row, no usable size, too few ingredients).
// The message is one line naming the level and the reason.
struct GoalGenerationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fill levels of a random goal of n layers. Every layer is at least MIN_INGREDIENT_PROBABILITY
// thick; each step draws the extra thickness from what is left of the glass, so the top layer ends
// near a full glass. All arithmetic is 32-bit float in this order:
//   room = MAX_LEVEL_PROBABILITY - MIN * n, top = 0
//   per layer: top = clamp(top + (step + MIN), 0, 1); Persent = top; room = room - step
class LayerShares {
  public:
    explicit LayerShares(std::uint8_t layerCount);

    // Inclusive upper end of the next step draw (the lower end is 0).
    float StepLimit() const { return room_ + STEP_SLACK; }
    // Adds a layer grown by `step`; returns its Persent.
    float Add(float step);

    // The Persent of every layer for the given steps, bottom first.
    static std::vector<float> FromSteps(const std::vector<float>& steps);

    static constexpr float STEP_SLACK = 0.01f;

  private:
    float room_;
    float top_ = 0.f;
};

class SmoothieGoalGenerator {
  public:
    // The level's goal layers, bottom first. Draws from Engine::Random; extends the goal-size
    // history of `userData` (not saved) when the level row draws its size. Throws
    // GoalGenerationError when the tables leave no way to build a goal.
    static std::vector<Data::GoalConfig> GenerateLevelGoals(
        Data::UserData& userData, const Data::LevelSettings& levelSettings,
        const Data::IngredientSettings& ingredientSettings);
};

}  // namespace DefaultNamespace
