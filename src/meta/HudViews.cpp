/*
 * Connects the coin counter, side panel, bottom panel and start screen to the game's event
 * dispatcher. The coin and side panel views turn button clicks into signals, using pointers that
 * Load fills and Awake subscribes to; the mediators translate those signals into GameEvents and
 * update the views when other events arrive. The start screen sends GameStart, and the bottom
 * panel answers it by appearing. The coin balance is read from user data, and whether the side
 * panel is expanded is kept in its animator flags.
 */
#include "meta/HudViews.h"

#include <string>

#include "data/StoreConfig.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Coins {

using Data::GameEvent;

void CoinsView::UpdateCount(std::uint32_t count) {
    if (counter_) counter_->text = std::to_string(count);
}

// Load has to run first: a button that is still null here is skipped and its clicks go unheard.
void CoinsView::Awake() {
    if (plusButton_) plusButton_->onClick.Connect(this, &CoinsView::OnPlusClick);
}

// Undoes Awake, so that the button keeps no handler pointing to a destroyed view.
void CoinsView::OnDestroy() {
    if (plusButton_) plusButton_->onClick.Disconnect(this, &CoinsView::OnPlusClick);
}

void CoinsView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    counter_ = &reader.Ref<Engine::Text>(f, "_counter");
    plusButton_ = &reader.Ref<Engine::Button>(f, "_plusButton");
}

void CoinsMediator::OnRegister() {
    // The events announce later changes only, so the balance already saved is shown once here.
    UpdateCounter();
    Connect(view->OnClick, this, &CoinsMediator::OnClick);
    Listen<GameEvent::IngredientBought>(this, &CoinsMediator::OnIngredientBought);
    Listen<GameEvent::UpdateCoins>(this, &CoinsMediator::OnCoinsUpdate);
}

// Reads the balance at the moment of the call, so a sender of UpdateCoins must change the coins
// before dispatching it.
void CoinsMediator::UpdateCounter() {
    view->UpdateCount(userData_->Coins);
}

void CoinsMediator::OnClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    dispatcher->Dispatch<GameEvent::ShopOpen>();
}

}  // namespace DefaultNamespace::Coins

namespace DefaultNamespace::SidePanel {

using Data::GameEvent;

const std::string& SidePanelView::EXPAND_ID() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static const std::string id = "expand";
    return id;
}

void SidePanelView::SetFlag(const std::string& name, bool value) {
    if (auto* a = GetAnimator()) a->SetBool(name, value);
    // Only the expand flag turns the arrow: true gives 180 degrees, false gives 0. This works
    // without an animator too.
    if (arrow_ && name == EXPAND_ID()) arrow_->rect.rotation = value ? 180.f : 0.f;
}

// Without an animator the panel counts as collapsed.
bool SidePanelView::Expanded() {
    auto* a = GetAnimator();
    return a && a->GetBool(EXPAND_ID());
}

bool SidePanelView::Pressed() const {
    return GetRuntime().PressHeldWithin(Object());
}

void SidePanelView::Awake() {
    if (sideButton_) sideButton_->onClick.Connect(this, &SidePanelView::SideClick);
    if (backgroundButton_) backgroundButton_->onClick.Connect(this, &SidePanelView::BackgroundClick);
    if (glassesButton_) glassesButton_->onClick.Connect(this, &SidePanelView::GlassesClick);
}

void SidePanelView::OnDestroy() {
    if (sideButton_) sideButton_->onClick.Disconnect(this, &SidePanelView::SideClick);
    if (backgroundButton_) backgroundButton_->onClick.Disconnect(this, &SidePanelView::BackgroundClick);
    if (glassesButton_) glassesButton_->onClick.Disconnect(this, &SidePanelView::GlassesClick);
}

void SidePanelView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    sideButton_ = &reader.Ref<Engine::Button>(f, "_sideButton");
    backgroundButton_ = &reader.Ref<Engine::Button>(f, "_backgroundButton");
    glassesButton_ = &reader.Ref<Engine::Button>(f, "_glassesButton");
    arrow_ = reader.OptionalObject(f, "_arrow");
}

void SidePanelMediator::OnRegister() {
    Connect(view->OnSideClick, this, &SidePanelMediator::OnSideClick);
    Connect(view->OnBackgroundClick, this, &SidePanelMediator::OnBackgroundClick);
    Connect(view->OnGlassesClick, this, &SidePanelMediator::OnGlassesClick);
    Listen<GameEvent::SmoothieClick>(this, &SidePanelMediator::OnSmoothieClick);
}

void SidePanelMediator::ShowView() {
    // The old flag is cleared before the new one is set, here and in HideView, so the animator is
    // not given both states at once.
    view->SetFlag(SidePanelView::HideId(), false);
    view->SetFlag(SidePanelView::EXPAND_ID(), true);
}

void SidePanelMediator::HideView() {
    view->SetFlag(SidePanelView::EXPAND_ID(), false);
    view->SetFlag(SidePanelView::HideId(), true);
}

// Restarts the countdown instead of adding a second one. With a delay of 3 seconds, calls at 0 and
// 2 collapse the panel at 5, because the first routine is stopped before it ends.
void SidePanelMediator::Hide() {
    if (hide_) view->StopRoutine(hide_);
    hide_ = view->StartRoutine(DelayedHide(visualSettings_->SidePanelDelay()));
}

// The finger is checked only when a delay runs out. With 3 seconds, a finger down at 2 and lifted
// at 4 is noticed at 3, waited for until 4 and followed by a full delay, so the panel collapses at
// 7. The loop repeats if the panel is pressed again by then.
Engine::Routine SidePanelMediator::DelayedHide(float seconds) {
    co_await Engine::WaitRealSeconds{seconds};
    while (view->Pressed()) {
        co_await Engine::WaitUntil{[this] { return !view->Pressed(); }};
        co_await Engine::WaitRealSeconds{seconds};
    }
    HideView();
}

void SidePanelMediator::OnSideClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    ShowView();
    Hide();
}

void SidePanelMediator::OnBackgroundClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    dispatcher->Dispatch<GameEvent::StoreOpen>(Data::StoreType::Backgrounds);
    // The panel stays open behind the store request and collapses after a fresh delay.
    Hide();
}

void SidePanelMediator::OnGlassesClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    dispatcher->Dispatch<GameEvent::StoreOpen>(Data::StoreType::Glasses);
    Hide();
}

void SidePanelMediator::OnSmoothieClick() {
    // Only the first SmoothieClick collapses the panel; later ones must not close a panel the
    // player has opened again.
    dispatcher->RemoveListener<GameEvent::SmoothieClick>(this, &SidePanelMediator::OnSmoothieClick);
    HideView();
}

}  // namespace DefaultNamespace::SidePanel

namespace DefaultNamespace::Panel::Bottom {

using Data::GameEvent;

void BottomPanelMediator::OnRegister() {
    Connect(view->OnShown, this, &BottomPanelMediator::OnShown);
    Listen<GameEvent::GameStart>(this, &BottomPanelMediator::OnGameStart);
}

// The flag is true when the start screen was skipped and false when it was tapped away.
void BottomPanelMediator::OnGameStart(bool immediately) {
    if (immediately)
        view->Appear();
    else
        view->Show();
}

void BottomPanelMediator::OnShown() {
    dispatcher->Dispatch<GameEvent::BottomPanelShown>();
}

}  // namespace DefaultNamespace::Panel::Bottom

namespace DefaultNamespace {

using Data::GameEvent;

void StartWindowMediator::OnRegister() {
    // The decision waits for the view's first frame, as a GameStart sent during registration could
    // miss mediators that are not listening yet.
    Connect(view->OnFirstUpdate, this, &StartWindowMediator::OnFirstUpdate);
}

void StartWindowMediator::OnFirstUpdate() {
    if (firstLevel_->IsFirstLevel) {
        // Taps are connected only on this branch, so on later levels, and before the first frame,
        // a tap starts nothing.
        Connect(view->OnClick, this, &StartWindowMediator::OnClick);
        return;
    }
    view->Hide();
    // True asks for an immediate start, which makes the bottom panel appear instead of playing its
    // show animation.
    dispatcher->Dispatch<GameEvent::GameStart>(true);
}

void StartWindowMediator::OnClick() {
    // One tap starts the level: the screen is gone at once and cannot be tapped again.
    view->OnClick.Disconnect(this, &StartWindowMediator::OnClick);
    view->Hide();
    dispatcher->Dispatch<GameEvent::Click>();
    dispatcher->Dispatch<GameEvent::GameStart>(false);
}

}  // namespace DefaultNamespace
