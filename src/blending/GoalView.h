#pragma once
#include <memory>
#include <vector>

#include "core/framework/Mediation.h"
#include "core/window/BaseWindowView.h"
#include "data/ColourAid.h"
#include "data/GoalTextureStorage.h"
#include "data/LevelSettings.h"
#include "platform/engine/Components.h"

namespace DefaultNamespace {

// The goal picture: a tall striped image of the goal smoothie. Above the goal's top the glass
// takes any juice: the empty top says so.
class GoalView : public Window::BaseWindowView {
  public:
    // The empty top is named only when it is at least this share of the glass.
    static constexpr float ANY_TOP_MIN = 0.1f;

    void UpdateGoal(const Engine::TexturePtr& goal);
    // The "anything goes" label over the part of the picture above `goalTop`.
    void UpdateOpenTop(float goalTop);
    // The colour aid's icons beside the layers.
    void UpdateLegend(const std::vector<Data::GoalConfig>& goals, bool on);
    Engine::Image* Goal() const { return goal_; }
    Engine::GameObject* OpenTop() const { return openTop_; }

    // Scene fields: "_goal" (path of the object whose Image shows the texture); optional
    // "_openTop" (path of the label for the empty top, a child of the picture).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Image* goal_ = nullptr;
    Engine::GameObject* openTop_ = nullptr;
};

// Paints the goal when it is generated and shows the picture when the level starts.
class GoalMediator : public Core::MediatorOf<GoalView> {
  public:
    static constexpr int GOAL_WIDTH = 100;
    static constexpr int GOAL_HEIGHT = 300;

    void Inject(Core::Injector& in) {
        goalTextureStorage_ = in.Get<Data::GoalTextureStorage>();
        colourAid_ = in.Get<Data::ColourAid>();
    }
    void OnRegister() override;

  private:
    void OnGameStart(bool startsBySelf);
    void OnGoalsGenerated(const std::vector<Data::GoalConfig>& goals);
    void OnColourAid(bool on);

    std::shared_ptr<Data::GoalTextureStorage> goalTextureStorage_;
    std::shared_ptr<Data::ColourAid> colourAid_;
    std::vector<Data::GoalConfig> goals_;
};

}  // namespace DefaultNamespace
