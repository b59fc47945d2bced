#include "core/window/WindowView.h"

#include <utility>

#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Window {

using Data::GameEvent;

namespace {
// The windows that hold the backdrop while they are open. A level's end holds none of its own.
enum Owner : unsigned { NONE = 0, SHOP = 1, SETTINGS = 2, HINTS = 4, VIDEO = 8, STORE = 16 };
struct BackdropEvent {
    GameEvent event;
    bool on;
    unsigned owner;
};
// The backdrop's events in subscription order.
constexpr BackdropEvent kBackdropEvents[] = {
    {GameEvent::ShopOpen, true, SHOP},           {GameEvent::ShopClosed, false, SHOP},
    {GameEvent::SettingClick, true, SETTINGS},   {GameEvent::CloseSettingClick, false, SETTINGS},
    {GameEvent::LevelFailed, true, NONE},        {GameEvent::LevelWin, true, NONE},
    {GameEvent::LevelComplete, true, NONE},      {GameEvent::ShowOutOfHints, true, HINTS},
    {GameEvent::OutOfHintsHidden, false, HINTS}, {GameEvent::RVRequest, true, VIDEO},
    {GameEvent::RVShown, false, VIDEO},          {GameEvent::StoreOpen, true, STORE},
    {GameEvent::StoreClosed, false, STORE},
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
    owners_ = NONE;
    for (const BackdropEvent& e : kBackdropEvents) Listen(e.event, this, &WindowMediator::OnWindowEvent);
}

void WindowMediator::OnBackClick() {
    dispatcher->Dispatch<GameEvent::WindowBackClick>();
}
void WindowMediator::OnWindowEvent(const Core::EventRecord& record) {
    const BackdropEvent* entry = nullptr;
    for (const BackdropEvent& e : kBackdropEvents)
        if (e.event == record.type) entry = &e;
    if (!entry) return;
    const BackdropEvent& e = *entry;
    if (e.on) {
        owners_ |= e.owner;
        view->SetActiveState(true);
        return;
    }
    // A window that closes leaves the backdrop to the windows still open under it.
    owners_ &= ~e.owner;
    if (owners_ == NONE) view->SetActiveState(false);
}

}  // namespace DefaultNamespace::Window
