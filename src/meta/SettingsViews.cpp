/*
 * Draws the settings switches and the gear button and ties them to the stored flags. A tap travels
 * from a Toggle through the window view's signal to the window mediator, which changes the flag
 * and redraws the switch from the value read back. The two mediators do not call each other:
 * SettingClick opens the window, and CloseSettingClick, sent once the hide is reported, brings the
 * gear back. The window's Load must come before its Awake and the mediator's OnRegister, which use
 * the pointers it fills.
 */
#include "meta/SettingsViews.h"

#include "data/ViewExtensions.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

// ---- Toggle ----

void Toggle::SetStatus(bool active) {
    // Drawing only: no state is kept and OnClick is not raised, so a click handler can call this
    // without setting off another click.
    status_->text = active ? ON : OFF;
    if (colors_) status_->color = active ? colors_->first : colors_->second;
    if (icon_) icon_->sprite = active ? onSprite_ : offSprite_;
    // The pairs run in opposite orders: positions_ holds off then on, colors_ on then off. With
    // the default positions the knob goes to x 40 for on and -40 for off.
    Data::ViewExtensions::SetXAnchored(*round_, active ? positions_.y : positions_.x);
}

void Toggle::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    status_ = &reader.Ref<Engine::Text>(f, "_status");
    round_ = &reader.RequiredObject(f, "_round");
    if (f.contains("_positions")) positions_ = reader.Vec2Value(f.at("_positions"), "_positions");
    if (f.contains("_colors")) {
        const auto& c = f.at("_colors");
        if (!c.is_array() || c.size() != 2) reader.Fail("_colors", "expected [on colour, off colour]");
        colors_.emplace(reader.ColorValue(c[0], "_colors"), reader.ColorValue(c[1], "_colors"));
    }
    icon_ = reader.OptionalRef<Engine::Image>(f, "_icon");
    // The sprite pair is required only with an icon; without one SetStatus never uses the sprites.
    if (icon_) {
        const auto& s = reader.Required(f, "_sprites");
        if (!s.is_array() || s.size() != 2) reader.Fail("_sprites", "expected [on sprite, off sprite]");
        onSprite_ = reader.Sprite(s[0], "_sprites");
        offSprite_ = reader.Sprite(s[1], "_sprites");
    }
}

// ---- SettingsWindowView ----

void SettingsWindowView::Awake() {
    MetaWindowView::Awake();
    controls_.Connect(soundToggle_->OnClick, this, &SettingsWindowView::SoundClick)
        .Connect(hapticToggle_->OnClick, this, &SettingsWindowView::HapticClick)
        .Connect(colourAidToggle_->OnClick, this, &SettingsWindowView::ColourAidClick)
        .Connect(closeButton_->onClick, this, &SettingsWindowView::OnClose);
}

void SettingsWindowView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    soundToggle_ = &reader.Ref<Toggle>(f, "_soundToggle");
    hapticToggle_ = &reader.Ref<Toggle>(f, "_hapticToggle");
    colourAidToggle_ = &reader.Ref<Toggle>(f, "_colourAidToggle");
    closeButton_ = &reader.Ref<Engine::Button>(f, "_closeButton");
}

// ---- SettingsWindowMediator ----

void SettingsWindowMediator::OnRegister() {
    // The toggles hold no state of their own, so they are painted from the stored values before
    // the first tap.
    view->SetSoundStatus(userData_->Sound);
    view->SetHapticStatus(userData_->Haptic);
    view->SetColourAidStatus(colourAid_->On());
    Listen<GameEvent::SettingClick>(this, &SettingsWindowMediator::OnSettingClick);
    Listen<GameEvent::LevelComplete>(this, &SettingsWindowMediator::OnLevelComplete);
    Listen<GameEvent::WindowBackClick>(this, &SettingsWindowMediator::OnWindowBackClick);
    Connect(view->OnSoundClick, this, &SettingsWindowMediator::OnSoundClick);
    Connect(view->OnHapticClick, this, &SettingsWindowMediator::OnHapticClick);
    Connect(view->OnColourAidClick, this, &SettingsWindowMediator::OnColourAidClick);
    Connect(view->OnCloseClick, this, &SettingsWindowMediator::OnCloseClick);
    Connect(view->OnHiddenClick, this, &SettingsWindowMediator::OnHidden);
}

void SettingsWindowMediator::OnSettingClick() {
    view->Show();
}

void SettingsWindowMediator::OnSoundClick() {
    if (!view->IsVisible()) return;
    userData_->SwitchSound();
    userData_->Save();
    // Sent after the flag is switched and saved, so a listener that reads UserData finds the new
    // value.
    dispatcher->Dispatch<GameEvent::SoundClick>();
    view->SetSoundStatus(userData_->Sound);
}

void SettingsWindowMediator::OnHapticClick() {
    if (!view->IsVisible()) return;
    userData_->SwitchHaptic();
    userData_->Save();
    dispatcher->Dispatch<GameEvent::HapticClick>();
    view->SetHapticStatus(userData_->Haptic);
}

void SettingsWindowMediator::OnColourAidClick() {
    if (!view->IsVisible()) return;
    // Unlike sound and haptic, this handler makes no save call and sends no event; it only sets
    // the opposite value and redraws from On().
    colourAid_->Set(!colourAid_->On());
    view->SetColourAidStatus(colourAid_->On());
}

void SettingsWindowMediator::OnCloseClick() {
    // A window already hiding is not hidden twice (its hide animation reports once).
    if (view->IsVisible()) view->Hide();
}

void SettingsWindowMediator::OnLevelComplete() {
    if (view->IsVisible()) view->Hide();
}

void SettingsWindowMediator::OnWindowBackClick() {
    if (view->IsVisible()) view->Hide();
}

// Reached through the view's HiddenByAnimation, so the gear returns after the hide, whether the
// close button, a back click or the level's end began it.
void SettingsWindowMediator::OnHidden() {
    dispatcher->Dispatch<GameEvent::CloseSettingClick>();
}

// ---- SettingButtonMediator ----

void SettingButtonMediator::OnRegister() {
    Connect(view->OnClick, this, &SettingButtonMediator::OnClick);
    Listen<GameEvent::LevelComplete>(this, &SettingButtonMediator::OnLevelComplete);
    Listen<GameEvent::CloseSettingClick>(this, &SettingButtonMediator::OnCloseSettingClick);
    Listen<GameEvent::RouletteOpen>(this, &SettingButtonMediator::OnRouletteOpen);
    Listen<GameEvent::RouletteHidden>(this, &SettingButtonMediator::OnRouletteHidden);
}

void SettingButtonMediator::OnClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    dispatcher->Dispatch<GameEvent::SettingClick>();
    view->Hide();
}

void SettingButtonMediator::OnCloseSettingClick() {
    view->Show();
}

void SettingButtonMediator::OnRouletteOpen() {
    view->Object().SetActive(false);
}

void SettingButtonMediator::OnRouletteHidden() {
    view->Object().SetActive(true);
}

// Cuts only the click: the button is not hidden here and its other listeners stay, but a later tap
// no longer sends SettingClick.
void SettingButtonMediator::OnLevelComplete() {
    view->OnClick.Disconnect(this, &SettingButtonMediator::OnClick);
}

}  // namespace DefaultNamespace
