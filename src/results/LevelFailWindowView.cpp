/*
 * Shows a window when a level fails and asks for the next level after the player has dismissed it.
 * A button tap passes through the view's OnContinueClick signal to the mediator, which hides the
 * window; the animation event at the end of hiding comes back as OnHidden and leads to NextLevel.
 */
#include "results/LevelFailWindowView.h"

#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Window::Fail {

using Data::GameEvent;

void LevelFailWindowView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    continue_ = &reader.Ref<Engine::Button>(fields, "_continue");
}

void LevelFailWindowView::Awake() {
    buttons_.Connect(continue_->onClick, this, &LevelFailWindowView::OnContinue);
}

void LevelFailWindowView::OnAnimationEvent(const std::string& method) {
    // The animation reports by method name; other names are ignored.
    if (method == "OnHiddenClick") OnHiddenClick();
}

void LevelFailWindowMediator::OnRegister() {
    Connect(view->OnContinueClick, this, &LevelFailWindowMediator::OnContinueClick);
    Listen<GameEvent::LevelFailed>(this, &LevelFailWindowMediator::OnLevelFail);
}

void LevelFailWindowMediator::OnLevelFail() {
    view->Show();
}

void LevelFailWindowMediator::OnContinueClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    view->Hide();
    // Further taps while the window hides wait for the same end of the animation.
    if (!hiddenListened_) {
        hiddenListened_ = true;
        Connect(view->OnHidden, this, &LevelFailWindowMediator::OnHidden);
    }
}

void LevelFailWindowMediator::OnHidden() {
    view->OnHidden.Disconnect(this, &LevelFailWindowMediator::OnHidden);
    hiddenListened_ = false;
    if (nextDispatched_) return;
    // Stays set for the mediator's life, so a second hide cannot skip on by another level.
    nextDispatched_ = true;
    dispatcher->Dispatch<GameEvent::NextLevel>();
}

}  // namespace DefaultNamespace::Window::Fail
