/*
 * Builds a level's goal as ingredients from the bottom up, each with the cumulative height of its
 * top. Available ingredients are gathered first; then the level row either supplies fixed heights
 * or leaves the size and thicknesses to random draws. Size and ingredient draws repeat until they
 * fit, so the checks must run before those loops and throw where no draw could succeed.
 */
#include "blending/SmoothieGoalGenerator.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace DefaultNamespace {
namespace {

using Data::LevelSettings;

[[noreturn]] void Fail(std::uint32_t level, const std::string& reason) {
    throw GoalGenerationError("Cannot generate the goal of level " + std::to_string(level) + ": " + reason);
}

// Whether some size in the row's range passes the repeat test, so the redraw ends.
bool AnySizeAllowed(const Data::UserData& userData, int min, int max) {
    // Range(min, max + 1) answers min when the range is empty.
    const int last = std::max(min, max);
    // Only 256 distinct sizes exist once a draw is taken as a byte.
    for (int v = min, tried = 0; v <= last && tried < 256; ++v, ++tried)
        if (!userData.IsSameIngredientCount(static_cast<std::uint8_t>(v))) return true;
    return false;
}

std::uint8_t DrawSize(Data::UserData& userData, const Data::LevelSetting& row, std::uint32_t level) {
    const int min = row.MinIngredientCount();
    const int max = row.MaxIngredientCount();
    if (!AnySizeAllowed(userData, min, max))
        Fail(level, "every goal size from " + std::to_string(min) + " to " + std::to_string(max) +
                        " repeats the last two goal sizes");
    std::uint8_t n;
    do {
        // The upper end is exclusive, so sizes 3 to 5 need Range(3, 6). The value becomes a byte
        // before the repeat test, just as in AnySizeAllowed.
        n = static_cast<std::uint8_t>(Engine::Random::Range(min, max + 1));
    } while (userData.IsSameIngredientCount(n));
    return n;
}

// Refuses goals whose ingredient draw could never end.
void CheckCandidates(const std::vector<Data::IngredientPtr>& candidates, std::size_t layers,
                     std::uint32_t level) {
    if (layers == 0) Fail(level, "the level row gives a goal of 0 layers");
    if (candidates.empty()) Fail(level, "no ingredient is available");
    // Distinct types are counted, not ingredients: two candidates of one type could still never be
    // neighbours.
    std::set<Data::IngredientType> types;
    for (const auto& c : candidates) types.insert(c->IngredientType());
    if (layers >= 2 && types.size() < 2)
        Fail(level,
             "a goal of " + std::to_string(layers) + " layers needs two different available ingredients");
}

// One ingredient per layer, bottom first; neighbours always differ.
std::vector<Data::IngredientPtr> PickIngredients(const std::vector<Data::IngredientPtr>& candidates,
                                                 std::size_t layers) {
    std::vector<Data::IngredientPtr> picked;
    picked.reserve(layers);
    const int count = static_cast<int>(candidates.size());
    for (std::size_t i = 0; i < layers; ++i) {
        Data::IngredientPtr next;
        // Redraws while the type equals that of the layer below; the first layer takes any draw.
        // Only direct neighbours are compared, so A, B, A is possible. CheckCandidates guarantees
        // that this can end.
        do {
            next = candidates[static_cast<std::size_t>(Engine::Random::Range(0, count))];
        } while (!picked.empty() && next->IngredientType() == picked.back()->IngredientType());
        picked.push_back(std::move(next));
    }
    return picked;
}

}  // namespace

// Sets aside the minimum thickness of every layer up front, leaving room_ as the extra to share
// out. If the maximum were 1 and the minimum 0.1, three layers would leave 0.7.
LayerShares::LayerShares(std::uint8_t layerCount)
    : room_(LevelSettings::MAX_LEVEL_PROBABILITY -
            LevelSettings::MIN_INGREDIENT_PROBABILITY * static_cast<float>(layerCount)) {}

// Continuing that example, a first step of 0.3 gives a layer 0.4 thick, a top of 0.4 and 0.4 of
// room left.
float LayerShares::Add(float step) {
    const float grown = step + LevelSettings::MIN_INGREDIENT_PROBABILITY;
    // The slack in StepLimit lets a step slightly exceed the room, so the clamp holds the top at a
    // full glass.
    top_ = std::clamp(top_ + grown, 0.f, 1.f);
    room_ = room_ - step;
    return top_;
}

// Runs given steps through the same arithmetic as a random goal, without drawing anything. The
// layer count is passed as a byte, so at most 255 steps fit.
std::vector<float> LayerShares::FromSteps(const std::vector<float>& steps) {
    LayerShares shares(static_cast<std::uint8_t>(steps.size()));
    std::vector<float> persents;
    persents.reserve(steps.size());
    for (float step : steps) persents.push_back(shares.Add(step));
    return persents;
}

std::vector<Data::GoalConfig> SmoothieGoalGenerator::GenerateLevelGoals(
    Data::UserData& userData, const Data::LevelSettings& levelSettings,
    const Data::IngredientSettings& ingredientSettings) {
    std::vector<Data::IngredientPtr> candidates;
    for (const auto& ingredient : ingredientSettings.AllIngredients())
        if (ingredient && ingredient->Available()) candidates.push_back(ingredient);

    const std::uint32_t level = userData.Level;
    const Data::LevelSetting* row = levelSettings[level];
    // Fail does not return, so row is non-null from here on.
    if (!row) Fail(level, "no row of LevelSettings applies");

    std::vector<Data::GoalConfig> goals;
    if (row->Probability().empty()) {
        const std::uint8_t n = DrawSize(userData, *row, level);
        CheckCandidates(candidates, n, level);
        // Recorded only after the checks pass, so a goal that fails leaves the size history
        // unchanged.
        userData.RegisterCurrentLevelIngredients(n);
        // Ingredients are all drawn before the first thickness; changing this order would give
        // different goals from the same random sequence.
        const auto ingredients = PickIngredients(candidates, n);
        LayerShares shares(n);
        for (const auto& ingredient : ingredients) {
            // The limit is read afresh for each layer because the previous Add has reduced the
            // room.
            const float step = Engine::Random::Range(0.f, shares.StepLimit());
            goals.emplace_back(ingredient, shares.Add(step));
        }
    } else {
        // The row's values serve directly as cumulative tops: 0.3, 0.8, 1.0 means thicknesses of
        // 0.3, 0.5 and 0.2. The size history plays no part here.
        const std::vector<float>& fixed = row->Probability();
        CheckCandidates(candidates, fixed.size(), level);
        const auto ingredients = PickIngredients(candidates, fixed.size());
        for (std::size_t i = 0; i < fixed.size(); ++i) goals.emplace_back(ingredients[i], fixed[i]);
    }

    for (const auto& goal : goals) Engine::Log::Info(goal.ToString());
    return goals;
}

}  // namespace DefaultNamespace
