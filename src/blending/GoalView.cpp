/*
 * Paints the goal layers into a texture when they are generated and reveals the window when the
 * game starts. The mediator reacts to both events and passes the texture to the view, whose image
 * pointer is set by Load and must exist before UpdateGoal.
 */
#include "blending/GoalView.h"

#include <vector>

#include "data/LevelSettings.h"
#include "data/ViewExtensions.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

void GoalView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    goal_ = &reader.Ref<Engine::Image>(fields, "_goal");
}

void GoalView::UpdateGoal(const Engine::TexturePtr& goal) {
    goal_->texture = goal;
}

void GoalMediator::OnRegister() {
    Listen<GameEvent::GameStart>(this, &GoalMediator::OnGameStart);
    Listen<GameEvent::GoalsGenerated>(this, &GoalMediator::OnGoalsGenerated);
}

void GoalMediator::OnGoalsGenerated(const std::vector<Data::GoalConfig>& goals) {
    // Kept in the shared storage as well as in the view, so other holders of the storage read the
    // same picture; a new goal replaces it.
    goalTextureStorage_->GoalTexture = Data::ViewExtensions::Generate(goals, GOAL_WIDTH, GOAL_HEIGHT);
    view->UpdateGoal(goalTextureStorage_->GoalTexture);
}

void GoalMediator::OnGameStart(bool startsBySelf) {
    if (startsBySelf)
        view->Appear();
    else
        view->Show();
}

}  // namespace DefaultNamespace
