/*
 * Offers hints for a rewarded video when the player has run out. ShowOutOfHints opens the window,
 * and from then on the mediator repaints the button whenever the video's availability changes. The
 * window closes either through the video's answer or through a tap on the backdrop; both paths
 * hide the view, announce OutOfHintsHidden and drop the availability subscription. Unlike the
 * view, the mediator stays registered for the next opening until the level completes.
 */
#include "selection/HintWindowView.h"

#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Window::Hint {

void HintWindowView::SetRVAvailableStatus(bool available, const Engine::SpritePtr& background,
                                          const Engine::SpritePtr& clapperBoard,
                                          const Engine::SpritePtr& hint, const Engine::Color& hintColor) {
    if (getButtonAnimator_) getButtonAnimator_->SetEnabled(available);
    if (getButton_) getButton_->interactable = available;
    if (background_) background_->sprite = background;
    if (clapperBoard_) clapperBoard_->sprite = clapperBoard;
    if (hint_) hint_->sprite = hint;
    if (hintText_) hintText_->color = hintColor;
}

void HintWindowView::Show() {
    BaseReopanableWindowView::Show();
    // Taps are accepted again here; Hide switches the same group off, so the two overrides must
    // stay a pair.
    if (hits_) hits_->SetEnabled(true);
}

void HintWindowView::Hide() {
    BaseReopanableWindowView::Hide();
    if (hits_) hits_->SetEnabled(false);
}

void HintWindowView::Awake() {
    hits_ = Object().GetComponent<Engine::HitTestGroup>();
    if (getButton_) getButton_->onClick.Connect(this, &HintWindowView::OnGet);
}

void HintWindowView::OnDestroy() {
    if (getButton_) getButton_->onClick.Disconnect(this, &HintWindowView::OnGet);
}

void HintWindowView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    background_ = &reader.Ref<Engine::Image>(f, "_background");
    clapperBoard_ = &reader.Ref<Engine::Image>(f, "_clapperBoard");
    hint_ = &reader.Ref<Engine::Image>(f, "_hint");
    hintText_ = &reader.Ref<Engine::Text>(f, "_hintText");
    getButton_ = &reader.Ref<Engine::Button>(f, "_getButton");
    // The animator is looked up on the button's own object, not through a scene field, so it can
    // be null and is tested before use.
    getButtonAnimator_ = getButton_->Object().GetComponent<Engine::Animator>();
}

// ---- HintWindowMediator ----

using Data::GameEvent;

void HintWindowMediator::Inject(Core::Injector& in) {
    userData_ = in.Get<Data::UserData>();
    rvController_ = in.Get<RV::IRVController>();
    visualSettings_ = in.Get<::VisualSettings>();
}

void HintWindowMediator::OnRegister() {
    Connect(view->OnGetClick, this, &HintWindowMediator::OnGetClick);
    Listen<GameEvent::ShowOutOfHints>(this, &HintWindowMediator::OnShowOutOfHints);
    Listen<GameEvent::LevelComplete>(this, &HintWindowMediator::OnLevelComplete);
    Listen<GameEvent::WindowBackClick>(this, &HintWindowMediator::OnWindowBackClick);
}

void HintWindowMediator::OnShowOutOfHints() {
    // Availability is followed only while the window is open: this connection is undone in
    // OnRVShown and OnWindowBackClick. The direct call after it paints the current state before
    // the window appears.
    Connect(rvController_->OnAvailableChange, this, &HintWindowMediator::SetRVState);
    SetRVState();
    view->Show();
}

void HintWindowMediator::SetRVState() {
    const bool active = rvController_->IsAvailable();
    const auto& look = visualSettings_->RvAvailableSetting();
    view->SetRVAvailableStatus(active, look.GetBackground(active), look.GetClapperBoard(active),
                               look.GetHint(active), look.GetTextColor(active));
}

void HintWindowMediator::OnGetClick() {
    // A second tap before the answer waits once (and grants once).
    Listen<GameEvent::RVShown>(this, &HintWindowMediator::OnRVShown);
    dispatcher->Dispatch<GameEvent::RVRequest>();
}

void HintWindowMediator::OnRVShown(bool earned) {
    // Each answer ends the wait, so another reward needs another tap on the button.
    dispatcher->RemoveListener<GameEvent::RVShown>(this, &HintWindowMediator::OnRVShown);
    if (earned) {
        // With a reward setting of 3, an earned video adds 3 hints; an unearned one skips both the
        // add and the save, yet the window still closes.
        userData_->AddHints(visualSettings_->RvHintReward());
        userData_->Save();
    }
    if (view->IsVisible()) {
        view->Hide();
        dispatcher->Dispatch<GameEvent::OutOfHintsHidden>();
    }
    rvController_->OnAvailableChange.Disconnect(this, &HintWindowMediator::SetRVState);
    // Sent after the hints are added, so listeners that read the count see the new one.
    dispatcher->Dispatch<GameEvent::HintUpdate>();
}

void HintWindowMediator::OnWindowBackClick() {
    // The event does not say which window was tapped, so a hidden one must ignore it or it would
    // announce a closing that did not happen.
    if (!view->IsVisible()) return;
    // A pending video answer belongs to the open window: a closed one grants nothing.
    dispatcher->RemoveListener<GameEvent::RVShown>(this, &HintWindowMediator::OnRVShown);
    view->Hide();
    dispatcher->Dispatch<GameEvent::OutOfHintsHidden>();
    rvController_->OnAvailableChange.Disconnect(this, &HintWindowMediator::SetRVState);
}

void HintWindowMediator::OnLevelComplete() {
    // Only new openings stop here. A window already open keeps its other listeners and can still
    // receive its video's answer.
    dispatcher->RemoveListener<GameEvent::ShowOutOfHints>(this, &HintWindowMediator::OnShowOutOfHints);
}

}  // namespace DefaultNamespace::Window::Hint
