#pragma once
#include <memory>

#include "core/framework/Mediation.h"
#include "core/window/BaseWindowView.h"
#include "data/GoalTextureStorage.h"
#include "platform/engine/Components.h"

namespace DefaultNamespace {

// The goal picture: a tall striped image of the goal smoothie.
class GoalView : public Window::BaseWindowView {
  public:
    void UpdateGoal(const Engine::TexturePtr& goal);
    Engine::Image* Goal() const { return goal_; }

    // Scene fields: "_goal" (path of the object whose Image shows the texture).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Image* goal_ = nullptr;
};

// Paints the goal when it is generated and shows the picture when the level starts.
class GoalMediator : public Core::MediatorOf<GoalView> {
  public:
    static constexpr int GOAL_WIDTH = 100;
    static constexpr int GOAL_HEIGHT = 300;

    void Inject(Core::Injector& in) { goalTextureStorage_ = in.Get<Data::GoalTextureStorage>(); }
    void OnRegister() override;

  private:
    void OnGameStart(bool startsBySelf);
    void OnGoalsGenerated(const std::vector<Data::GoalConfig>& goals);

    std::shared_ptr<Data::GoalTextureStorage> goalTextureStorage_;
};

}  // namespace DefaultNamespace
