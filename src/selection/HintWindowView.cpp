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
    getButtonAnimator_ = getButton_->Object().GetComponent<Engine::Animator>();
}

}  // namespace DefaultNamespace::Window::Hint
