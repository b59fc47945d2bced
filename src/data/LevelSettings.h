#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/IngredientSettings.h"
#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

// One smoothie layer: the ingredient and the cumulative fill level (0..1) at which the layer ends.
// Layers stack in list order, bottom first.
class GoalConfig {
  public:
    GoalConfig() = default;
    GoalConfig(IngredientPtr ingredient, float persent)
        : ingredient_(std::move(ingredient)), persent_(persent) {}

    const IngredientPtr& Ingredient() const { return ingredient_; }
    void SetIngredient(IngredientPtr ingredient) { ingredient_ = std::move(ingredient); }
    float Persent() const { return persent_; }
    void SetPersent(float persent) { persent_ = persent; }

    // "{0} - {1}": the ingredient's member name and the fill level in short decimal form
    // ("Apple - 0.35"). An empty layer shows "None".
    std::string ToString() const;

  private:
    IngredientPtr ingredient_;
    float persent_ = 0.f;
};

// Payload of the LevelComplete event.
class LevelComplete {
  public:
    explicit LevelComplete(bool win, std::uint8_t percent = 0) : win_(win), percent_(percent) {}

    bool Win() const { return win_; }
    // The match in percent, 0..100.
    std::uint8_t Percent() const { return percent_; }

  private:
    bool win_;
    std::uint8_t percent_;
};

// A row of the level table.
class LevelSetting {
  public:
    LevelSetting() = default;
    LevelSetting(int level, std::vector<float> probability, int minIngredientCount,
                 std::uint8_t maxIngredientCount)
        : level_(level),
          probability_(std::move(probability)),
          minIngredientCount_(minIngredientCount),
          maxIngredientCount_(maxIngredientCount) {}

    // First level the row applies to.
    int Level() const { return level_; }
    // When non-empty: a fixed goal, one layer per entry, each entry the layer's cumulative Persent.
    const std::vector<float>& Probability() const { return probability_; }
    // Goal sizes drawn when Probability is empty (inclusive).
    int MinIngredientCount() const { return minIngredientCount_; }
    std::uint8_t MaxIngredientCount() const { return maxIngredientCount_; }

  private:
    int level_ = 0;
    std::vector<float> probability_;
    int minIngredientCount_ = 1;
    std::uint8_t maxIngredientCount_ = 5;
};

// Goal sizes per level.
class LevelSettings {
  public:
    static constexpr std::string_view NAME = "LevelSettings";
    using LevelSetting = Data::LevelSetting;

    static constexpr int MIN_INGREDIENT_PER_LEVEL = 1;
    static constexpr int MAX_INGREDIENT_PER_LEVEL = 5;
    static constexpr float MAX_LEVEL_PROBABILITY = 1.0f;
    // Least thickness the goal generator gives each layer (fixed, not authored).
    static constexpr float MIN_INGREDIENT_PROBABILITY = 0.2f;

    LevelSettings() = default;
    explicit LevelSettings(std::vector<LevelSetting> rows) : rows_(std::move(rows)) {}

    // Reads settings/LevelSettings.json. Besides the field types it requires a row for level 1 or
    // lower, 1 <= MinIngredientCount <= MaxIngredientCount <= 5 and fixed goals whose entries rise
    // within (0, 1]. Throws SettingsError otherwise.
    static std::shared_ptr<LevelSettings> Load(Engine::Assets& assets);
    static std::shared_ptr<LevelSettings> FromJson(const SettingsNode& root);

    const std::vector<LevelSetting>& Levels() const { return rows_; }

    // The last row in table order whose Level is not above `level` (compared as 64-bit signed
    // numbers), or nullptr when no row qualifies. The table need not be sorted.
    const LevelSetting* operator[](std::uint32_t level) const;

  private:
    std::vector<LevelSetting> rows_;
};

// Win thresholds per level.
class MatchSettings {
  public:
    static constexpr std::string_view NAME = "MatchSettings";

    class LevelSetting {
      public:
        LevelSetting() = default;
        LevelSetting(int level, float match) : level_(level), match_(match) {}
        int Level() const { return level_; }
        // Least matched share (0..1) that wins.
        float Match() const { return match_; }

      private:
        int level_ = 0;
        float match_ = 0.f;
    };

    MatchSettings() = default;
    explicit MatchSettings(std::vector<LevelSetting> rows) : rows_(std::move(rows)) {}

    // Reads settings/MatchSettings.json; requires a row for level 1 or lower and Match in 0..1.
    static std::shared_ptr<MatchSettings> Load(Engine::Assets& assets);
    static std::shared_ptr<MatchSettings> FromJson(const SettingsNode& root);

    const std::vector<LevelSetting>& Levels() const { return rows_; }

    // Match of the last row in table order whose Level is not above `level` (64-bit signed
    // comparison); nullopt when no row qualifies.
    std::optional<float> operator[](std::uint32_t level) const;

  private:
    std::vector<LevelSetting> rows_;
};

}  // namespace Data
