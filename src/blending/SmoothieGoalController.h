#pragma once
#include <memory>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "core/framework/Subscriptions.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/ISmoothieGoalController.h"

namespace DefaultNamespace {

// The level's goal tracker. Records the poured layers, scores every landed drop against the goal,
// reports progress and ends the level on a complete match or a full glass; a win pays the match
// percent in coins and moves the player one level up.
class SmoothieGoalController : public ISmoothieGoalController {
  public:
    // Goals of this many layers or more ask for an interstitial every third poured layer.
    static constexpr std::size_t INTERSTITIAL_GOAL_SIZE = 5;
    static constexpr std::size_t INTERSTITIAL_LAYER_STEP = 3;

    void Inject(Core::Injector& in);

    const std::vector<Data::GoalConfig>& ProgressConfigs() const override { return progressConfigs_; }
    const std::vector<Data::GoalConfig>& GoalConfigs() const override { return goalConfigs_; }
    Data::IngredientType CurrentGoal() const override;
    float CurrentPercent() const override { return currentPercent_; }
    bool IsFreeHintLevel() const override;
    void Init(std::vector<Data::GoalConfig> goalConfigs) override;

    // Stops listening: later ingredient changes and drops are ignored.
    void Stop();
    // The context ends.
    void Dispose() { Stop(); }

    // Matched thickness of `poured` against `goals`: each goal layer in turn is credited with the
    // thinner of itself and the next poured layer of its ingredient; layers not yet poured into
    // (Persent 0) are left out.
    static float MatchedShare(const std::vector<Data::GoalConfig>& poured,
                              const std::vector<Data::GoalConfig>& goals);

    Core::EventDispatcher* Dispatcher = nullptr;

  private:
    void OnIngredientChange(const Data::IngredientPtr& ingredient);
    void OnJuiceSqueezed(float fill);
    void CompleteLevel(float ratio);

    std::shared_ptr<Data::MatchSettings> matchSettings_;
    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<VisualSettings> visualSettings_;

    std::vector<Data::GoalConfig> goalConfigs_;
    std::vector<Data::GoalConfig> progressConfigs_;
    float targetPercent_ = 0.f;
    float currentPercent_ = 0.f;
    bool interstitialSwitch_ = true;
    Core::Subscriptions subscriptions_;
};

}  // namespace DefaultNamespace
