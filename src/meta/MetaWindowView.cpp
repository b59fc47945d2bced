/*
 * Switches a window's hit-test group along with Show and Hide, and turns the "OnHidden" animation
 * event into a hook for subclasses.
 */
#include "meta/MetaWindowView.h"

namespace DefaultNamespace::Window {

void MetaWindowView::Awake() {
    // An override of Awake must call this one, or hits_ stays null and the group is not switched.
    hits_ = Object().GetComponent<Engine::HitTestGroup>();
}

void MetaWindowView::Show() {
    BaseReopanableWindowView::Show();
    if (hits_) hits_->SetEnabled(true);
}

void MetaWindowView::Hide() {
    BaseReopanableWindowView::Hide();
    if (hits_) hits_->SetEnabled(false);
}

void MetaWindowView::OnAnimationEvent(const std::string& method) {
    if (method == "OnHidden") HiddenByAnimation();
}

}  // namespace DefaultNamespace::Window
