/*
 * Switches a dimming backdrop on and off as windows open and close, and reports taps on it. Events
 * from the table reach the view through On or Off and SetActiveState; a tap travels the other way,
 * from the view's OnClick signal to a WindowBackClick event. The tap handler itself leaves the
 * backdrop as it is.
 */
#include "core/window/WindowView.h"

#include <utility>

#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Window {

using Data::GameEvent;

namespace {
// The backdrop's events in subscription order, with the state each one sets.
constexpr std::pair<GameEvent, bool> kBackdropEvents[] = {
    {GameEvent::ShopOpen, true},          {GameEvent::ShopClosed, false},
    {GameEvent::SettingClick, true},      {GameEvent::CloseSettingClick, false},
    {GameEvent::LevelFailed, true},       {GameEvent::LevelWin, true},
    {GameEvent::LevelComplete, true},     {GameEvent::ShowOutOfHints, true},
    {GameEvent::OutOfHintsHidden, false}, {GameEvent::RVRequest, true},
    {GameEvent::RVShown, false},          {GameEvent::StoreOpen, true},
    {GameEvent::StoreClosed, false},
};
}  // namespace

void WindowView::SetActiveState(bool active) {
    (backdrop_ ? *backdrop_ : Object()).SetActive(active);
}

void WindowView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    backdrop_ = reader.OptionalObject(fields, "_backdrop");
}

void WindowMediator::OnRegister() {
    Connect(view->OnClick, this, &WindowMediator::OnBackClick);
    view->SetActiveState(false);
    // The event is a run-time value here, so this uses the overload that takes parameterless
    // methods. The entry {ShopOpen, true} registers On and {ShopClosed, false} registers Off.
    for (auto [e, on] : kBackdropEvents) Listen(e, this, on ? &WindowMediator::On : &WindowMediator::Off);
}

void WindowMediator::OnBackClick() {
    dispatcher->Dispatch<GameEvent::WindowBackClick>();
}
void WindowMediator::On() {
    view->SetActiveState(true);
}
void WindowMediator::Off() {
    view->SetActiveState(false);
}

}  // namespace DefaultNamespace::Window
