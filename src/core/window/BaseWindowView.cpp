/*
 * Shows and hides window objects by activating them and driving their animator, if they have one.
 * A plain window fires a hide trigger, while a reopenable one sets a show flag and a hide flag to
 * opposite values. Neither Hide deactivates the object.
 */
#include "core/window/BaseWindowView.h"

namespace DefaultNamespace::Window {

const std::string& BaseWindowView::ShowId() {
    static const std::string id = "show";
    return id;
}

const std::string& BaseWindowView::HideId() {
    static const std::string id = "hide";
    return id;
}

Engine::Animator* BaseWindowView::GetAnimator() {
    // The flag records that the search was made, so an object without an animator is not searched
    // again. An animator added after the first call goes unnoticed.
    if (!animatorLooked_) {
        animator_ = Object().GetComponent<Engine::Animator>();
        animatorLooked_ = true;
    }
    return animator_;
}

void BaseWindowView::Show() {
    Object().SetActive(true);
}

void BaseWindowView::Appear() {
    Show();
    // Show is virtual, so a reopenable window has its flags set before the animator is moved on.
    if (auto* a = GetAnimator()) a->AdvanceBy(1.f);
}

void BaseWindowView::Hide() {
    if (auto* a = GetAnimator()) a->SetTrigger(HideId());
}

void BaseReopanableWindowView::Show() {
    BaseWindowView::Show();
    if (auto* a = GetAnimator()) {
        a->SetBool(HideId(), false);
        a->SetBool(ShowId(), true);
    }
    isVisible_ = true;
}

void BaseReopanableWindowView::Hide() {
    if (auto* a = GetAnimator()) {
        a->SetBool(HideId(), true);
        a->SetBool(ShowId(), false);
    }
    isVisible_ = false;
}

}  // namespace DefaultNamespace::Window
