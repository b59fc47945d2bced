/*
 * Shows the goal as a picture built from its layers. When goals are generated, the mediator paints
 * a texture, puts it in the shared storage, and hands the view the texture, the height of the open
 * top and the legend. A change of the colour aid redraws the legend alone.
 */
#include "blending/GoalView.h"

#include <algorithm>
#include <vector>

#include "data/LayerLegend.h"
#include "data/LevelSettings.h"
#include "data/ViewExtensions.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

void GoalView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    goal_ = &reader.Ref<Engine::Image>(fields, "_goal");
    openTop_ = reader.OptionalObject(fields, "_openTop");
}

void GoalView::UpdateGoal(const Engine::TexturePtr& goal) {
    goal_->texture = goal;
}

void GoalView::UpdateOpenTop(float goalTop) {
    if (!openTop_) return;
    const float top = std::clamp(goalTop, 0.f, 1.f);
    // A goal top of 0.85 leaves 0.15 and shows the label; 0.95 leaves 0.05 and hides it.
    openTop_->SetActive(1.f - top >= ANY_TOP_MIN);
    openTop_->rect.anchorMin = {0.f, top};
    openTop_->rect.anchorMax = {1.f, 1.f};
    // With no extra size or offset the label fills exactly the span between its anchors.
    openTop_->rect.sizeDelta = {0.f, 0.f};
    openTop_->rect.anchoredPosition = {0.f, 0.f};
}

void GoalView::UpdateLegend(const std::vector<Data::GoalConfig>& goals, bool on) {
    Data::LayerLegend::Show(goal_->Object(), goals, on);
}

void GoalMediator::OnRegister() {
    Listen<GameEvent::GameStart>(this, &GoalMediator::OnGameStart);
    Listen<GameEvent::GoalsGenerated>(this, &GoalMediator::OnGoalsGenerated);
    Connect(colourAid_->OnChange, this, &GoalMediator::OnColourAid);
}

void GoalMediator::OnGoalsGenerated(const std::vector<Data::GoalConfig>& goals) {
    goalTextureStorage_->GoalTexture = Data::ViewExtensions::Generate(goals, GOAL_WIDTH, GOAL_HEIGHT);
    view->UpdateGoal(goalTextureStorage_->GoalTexture);
    // Kept so that OnColourAid can redraw the legend without new goals.
    goals_ = goals;
    // The last goal's value serves as the top; with no goals, 1 hides the label.
    view->UpdateOpenTop(goals.empty() ? 1.f : goals.back().Persent());
    view->UpdateLegend(goals_, colourAid_->On());
}

void GoalMediator::OnColourAid(bool on) {
    view->UpdateLegend(goals_, on);
}

void GoalMediator::OnGameStart(bool startsBySelf) {
    if (startsBySelf)
        view->Appear();
    else
        view->Show();
}

}  // namespace DefaultNamespace
