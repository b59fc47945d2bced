/*
 * Shows the hint count and decides what a tap on the hint button does. The view forwards the tap
 * as OnClick; the mediator reads the shared user data, and either reveals the glass marks and
 * spends a hint or asks for the out-of-hints window. HintUpdate makes it read the count again
 * after it was changed elsewhere.
 */
#include "selection/HintView.h"

#include <string>

#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

void HintView::UpdateHintCount(std::uint16_t hints) {
    if (count_) count_->text = std::to_string(hints);
}

void HintView::Awake() {
    if (button_) button_->onClick.Connect(this, &HintView::Click);
}

void HintView::OnDestroy() {
    // Undoes the connection made in Awake, so the button does not keep calling a destroyed view.
    if (button_) button_->onClick.Disconnect(this, &HintView::Click);
}

void HintView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    count_ = &reader.Ref<Engine::Text>(f, "_count");
    button_ = &reader.Ref<Engine::Button>(f, "_button");
}

void HintMediator::Inject(Core::Injector& in) {
    userData_ = in.Get<Data::UserData>();
    smoothieGoalController_ = in.Get<ISmoothieGoalController>();
}

void HintMediator::OnRegister() {
    // The first count comes straight from the user data, since HintUpdate reports later changes
    // only.
    view->UpdateHintCount(userData_->Hints);
    Listen<GameEvent::HintUpdate>(this, &HintMediator::OnHintUpdate);
    Connect(view->OnClick, this, &HintMediator::OnClick);
}

void HintMediator::OnHintUpdate() {
    view->UpdateHintCount(userData_->Hints);
}

void HintMediator::OnClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    // Leaves after the click event, so neither a hint is spent nor the out-of-hints window opened.
    if (smoothieGoalController_->IsFreeHintLevel()) return;
    if (userData_->Hints > 0) {
        dispatcher->Dispatch<GameEvent::ShowGlassMarks>();
        userData_->OnHintUsed();
        userData_->Save();
        // Read back from the user data instead of counted down here, so the label shows what was
        // saved.
        view->UpdateHintCount(userData_->Hints);
        // One hint per level: the button does nothing more until the next level.
        view->OnClick.Disconnect(this, &HintMediator::OnClick);
        dispatcher->Dispatch<GameEvent::InterstitialRequest>();
        return;
    }
    dispatcher->Dispatch<GameEvent::ShowOutOfHints>();
}

}  // namespace DefaultNamespace
