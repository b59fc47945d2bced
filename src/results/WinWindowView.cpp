/*
 * Runs the window that follows a won level, from the LevelWin event to NextLevel. The view turns
 * button clicks and an animation event into signals, and the mediator answers those signals with
 * game events and credits. A claim makes a round trip through RVRequest and RVShown and then joins
 * the Continue path, so both buttons end in the same closing steps. The flags closing_ and
 * credited_ are raised once and not lowered again, so a mediator serves one won level.
 */
#include "results/WinWindowView.h"

#include "data/LayerLegend.h"
#include "platform/engine/SceneReader.h"
#include "results/ResultText.h"

namespace DefaultNamespace::Window::Win {

using Data::GameEvent;

// ---- WinWindowView ----

void WinWindowView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    counter_ = &reader.Ref<Engine::Text>(fields, "_counter");
    progressGlass_ = &reader.Ref<Engine::Image>(fields, "_progressGlass");
    background_ = &reader.Ref<Engine::Image>(fields, "_background");
    claimText_ = &reader.Ref<Engine::Text>(fields, "_claimText");
    claimButton_ = &reader.Ref<Engine::Button>(fields, "_claimButton");
    buttonAnimator_ = &reader.Ref<Engine::Animator>(fields, "_buttonAnimator");
    continue_ = &reader.Ref<Engine::Button>(fields, "_continue");
}

void WinWindowView::Awake() {
    buttons_.Connect(claimButton_->onClick, this, &WinWindowView::OnClaimClick)
        .Connect(continue_->onClick, this, &WinWindowView::OnContinueClick);
}

// The animation names its event by this string, so the two must stay equal: without a match
// OnHidden is not raised and the mediator does not reach NextLevel.
void WinWindowView::OnAnimationEvent(const std::string& method) {
    if (method == "OnHiddenClick") OnHiddenClick();
}

void WinWindowView::SetResult(std::uint8_t count) {
    counter_->text = FormatCount(COUNTER_COINS_PATTERN, count);
}

void WinWindowView::UpdateGlass(const Engine::TexturePtr& progressTexture) {
    progressGlass_->texture = progressTexture;
}

void WinWindowView::SetRvAvailableState(bool available, const Engine::SpritePtr& background,
                                        const Engine::Color& textColor) {
    buttonAnimator_->SetEnabled(available);
    claimButton_->interactable = available;
    background_->sprite = background;
    claimText_->color = textColor;
}

// ---- WinWindowMediator ----

void WinWindowMediator::Inject(Core::Injector& in) {
    goalTextureStorage_ = in.Get<Data::GoalTextureStorage>();
    tracker_ = in.Get<ISmoothieGoalController>();
    colourAid_ = in.Get<Data::ColourAid>();
    userData_ = in.Get<Data::UserData>();
    visualSettings_ = in.Get<::VisualSettings>();
    // This binding alone is optional. The pointer stays null without it, so each use tests it
    // first.
    if (in.HasBinding<RV::IRVController>()) rvController_ = in.Get<RV::IRVController>();
}

void WinWindowMediator::OnRegister() {
    Listen<GameEvent::LevelWin>(this, &WinWindowMediator::OnLevelWin);
    Connect(view->OnClaim, this, &WinWindowMediator::OnClaimClick);
    Connect(view->OnContinue, this, &WinWindowMediator::OnContinueClick);
}

void WinWindowMediator::OnLevelWin(std::uint8_t coins) {
    wonCoins_ = coins;
    view->SetResult(wonCoins_);
    view->UpdateGlass(goalTextureStorage_->ProgressTexture);
    Data::LayerLegend::Show(view->ProgressGlass()->Object(), tracker_->ProgressConfigs(), colourAid_->On());
    if (rvController_) Connect(rvController_->OnAvailableChange, this, &WinWindowMediator::SetRVState);
    // The subscription only reports later changes, so the button's first look is set by hand
    // before the window shows.
    SetRVState();
    view->Show();
}

bool WinWindowMediator::RvAvailable() const {
    // Without a rewarded-video service Claim stays in its unavailable look.
    return rvController_ && rvController_->IsAvailable();
}

void WinWindowMediator::SetRVState() {
    const bool available = RvAvailable();
    const auto& setting = visualSettings_->WinWindowRvAvailableSetting();
    view->SetRvAvailableState(available, setting.GetBackground(available), setting.GetTextColor(available));
}

void WinWindowMediator::OnClaimClick() {
    // Once the window closes, a claim can no longer start.
    if (closing_) return;
    dispatcher->Dispatch<GameEvent::RVRequest>();
    Listen<GameEvent::RVShown>(this, &WinWindowMediator::OnRVShown);
}

void WinWindowMediator::OnRVShown(bool rewarded) {
    // One request takes one answer; a later RVShown must not reach this window.
    dispatcher->RemoveListener<GameEvent::RVShown>(this, &WinWindowMediator::OnRVShown);
    // With 10 coins won, RVShown(true) passes 10 to the user data once, and a repeat finds
    // credited_ set. RVShown(false) credits nothing but still closes the window below.
    if (rewarded && !credited_) {
        credited_ = true;
        userData_->OnLevelWin(wonCoins_, false);
        userData_->Save();
    }
    OnContinueClick();
}

void WinWindowMediator::OnContinueClick() {
    // The window closes once: a tap on Continue after a claim has ended does nothing.
    if (closing_) return;
    // Raised before any dispatch, so a handler that leads back here returns at the check above.
    closing_ = true;
    dispatcher->Dispatch<GameEvent::Click>();
    view->OnContinue.Disconnect(this, &WinWindowMediator::OnContinueClick);
    view->Hide();
    Connect(view->OnHidden, this, &WinWindowMediator::OnHidden);
    dispatcher->Dispatch<GameEvent::InterstitialRequest>();
}

void WinWindowMediator::OnHidden() {
    // Disconnecting first keeps a repeated hidden event from asking for a second NextLevel.
    view->OnHidden.Disconnect(this, &WinWindowMediator::OnHidden);
    dispatcher->Dispatch<GameEvent::NextLevel>();
}

}  // namespace DefaultNamespace::Window::Win
