#pragma once
#include <memory>
#include <optional>
#include <utility>

#include "core/framework/Mediation.h"
#include "data/ColourAid.h"
#include "data/UserData.h"
#include "meta/MetaWindowView.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

// The settings window with its sound and vibration switches, and the gear button that opens it.

namespace DefaultNamespace {

// One switch: the "ON"/"OFF" label and the knob, which sits at the first x when off, the second
// when on. The label takes its on or off colour, and the row's icon its on or off picture.
class Toggle : public Engine::Component {
  public:
    static constexpr const char* ON = "ON";
    static constexpr const char* OFF = "OFF";

    Engine::Signal<> OnClick;

    void SetStatus(bool active);
    Engine::Text* Status() const { return status_; }
    Engine::GameObject* Round() const { return round_; }

    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const Engine::PointerEvent&) override { OnClick(); }
    // Scene fields: "_status" (Text path), "_round" (path of the knob), "_positions" ([off x, on x]);
    // optional "_colors" ([on colour, off colour] of the label), "_icon" (path of an Image) with
    // "_sprites" ([on sprite, off sprite]).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* status_ = nullptr;
    Engine::GameObject* round_ = nullptr;
    Engine::Vec2 positions_{-40.f, 40.f};
    std::optional<std::pair<Engine::Color, Engine::Color>> colors_;
    Engine::Image* icon_ = nullptr;
    Engine::SpritePtr onSprite_, offSprite_;
};

class SettingsWindowView : public Window::MetaWindowView {
  public:
    Engine::Signal<> OnSoundClick;
    Engine::Signal<> OnHapticClick;
    Engine::Signal<> OnColourAidClick;
    Engine::Signal<> OnCloseClick;
    Engine::Signal<> OnHiddenClick;

    void SetSoundStatus(bool active) { soundToggle_->SetStatus(active); }
    void SetHapticStatus(bool active) { hapticToggle_->SetStatus(active); }
    void SetColourAidStatus(bool active) { colourAidToggle_->SetStatus(active); }
    void OnClose() { OnCloseClick(); }
    void OnHidden() { OnHiddenClick(); }

    Toggle* SoundToggle() const { return soundToggle_; }
    Toggle* HapticToggle() const { return hapticToggle_; }
    Toggle* ColourAidToggle() const { return colourAidToggle_; }
    Engine::Button* CloseButton() const { return closeButton_; }

    void Awake() override;
    // Scene fields (paths): "_soundToggle", "_hapticToggle", "_colourAidToggle" (Toggles),
    // "_closeButton" (Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  protected:
    void HiddenByAnimation() override { OnHidden(); }

  private:
    void SoundClick() { OnSoundClick(); }
    void HapticClick() { OnHapticClick(); }
    void ColourAidClick() { OnColourAidClick(); }

    Toggle* soundToggle_ = nullptr;
    Toggle* hapticToggle_ = nullptr;
    Toggle* colourAidToggle_ = nullptr;
    Engine::Button* closeButton_ = nullptr;
    Core::Subscriptions controls_;
};

// Flips and saves the flags at once; closes on its button, the backdrop and the end of the level.
class SettingsWindowMediator : public Core::MediatorOf<SettingsWindowView> {
  public:
    void Inject(Core::Injector& in) {
        userData_ = in.Get<Data::UserData>();
        colourAid_ = in.Get<Data::ColourAid>();
    }
    void OnRegister() override;

  private:
    void OnSettingClick();
    void OnSoundClick();
    void OnHapticClick();
    void OnColourAidClick();
    void OnCloseClick();
    void OnLevelComplete();
    void OnWindowBackClick();
    void OnHidden();

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::ColourAid> colourAid_;
};

// The gear button; it hides while the settings window is open and steps aside for the prize wheel.
class SettingButtonView : public Window::MetaWindowView {
  public:
    Engine::Signal<> OnClick;
    void Click() { OnClick(); }

    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const Engine::PointerEvent&) override { Click(); }
};

class SettingButtonMediator : public Core::MediatorOf<SettingButtonView> {
  public:
    void OnRegister() override;

  private:
    void OnClick();
    void OnCloseSettingClick();
    void OnRouletteOpen();
    void OnRouletteHidden();
    void OnLevelComplete();
};

}  // namespace DefaultNamespace
