#pragma once
#include <cstdint>
#include <memory>

#include "core/framework/Mediation.h"
#include "core/window/BaseWindowView.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "platform/engine/Components.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"

// The panels that frame every level: coins, the side panel, the bottom panel and the start screen.

namespace DefaultNamespace::Coins {

// The coin balance and the plus button beside it.
class CoinsView : public Core::View {
  public:
    Engine::Signal<> OnClick;

    void UpdateCount(std::uint32_t count);
    void OnPlusClick() { OnClick(); }
    Engine::Text* Counter() const { return counter_; }

    void Awake() override;
    void OnDestroy() override;
    // Scene fields: "_counter" (Text path), "_plusButton" (path of a Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* counter_ = nullptr;
    Engine::Button* plusButton_ = nullptr;
};

// Shows the saved balance; the plus button opens the shop.
class CoinsMediator : public Core::MediatorOf<CoinsView> {
  public:
    void Inject(Core::Injector& in) { userData_ = in.Get<Data::UserData>(); }
    void OnRegister() override;

  private:
    void UpdateCounter();
    void OnClick();
    void OnIngredientBought() { UpdateCounter(); }
    void OnCoinsUpdate() { UpdateCounter(); }

    std::shared_ptr<Data::UserData> userData_;
};

}  // namespace DefaultNamespace::Coins

namespace DefaultNamespace::SidePanel {

// The side panel with shortcuts into the store: the side tab expands it, the two shortcuts open
// the backgrounds and the glasses pages.
class SidePanelView : public Window::BaseReopanableWindowView {
  public:
    static const std::string& EXPAND_ID();

    Engine::Signal<> OnSideClick;
    Engine::Signal<> OnBackgroundClick;
    Engine::Signal<> OnGlassesClick;

    void SideClick() { OnSideClick(); }
    void BackgroundClick() { OnBackgroundClick(); }
    void GlassesClick() { OnGlassesClick(); }
    void SetFlag(const std::string& name, bool value);
    bool Expanded();
    // Whether the player's finger is down on the panel (a shortcut or the tab) right now.
    bool Pressed() const;

    void Awake() override;
    void OnDestroy() override;
    // Scene fields: "_sideButton", "_backgroundButton", "_glassesButton" (paths of Buttons);
    // optional "_arrow" (path of the tab's arrow, turned while the panel is open).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Button* sideButton_ = nullptr;
    Engine::Button* backgroundButton_ = nullptr;
    Engine::Button* glassesButton_ = nullptr;
    Engine::GameObject* arrow_ = nullptr;  // points out when the panel is closed, back when open
};

// Expands the panel on its side tab and collapses it after a delay of real time, or at once on
// the first press on the glass. A finger on the panel holds it open: the delay counts again from
// the release, so a shortcut never slides away from under a tap.
class SidePanelMediator : public Core::MediatorOf<SidePanelView> {
  public:
    void Inject(Core::Injector& in) { visualSettings_ = in.Get<::VisualSettings>(); }
    void OnRegister() override;

    void ShowView();
    void HideView();
    void Hide();

  private:
    void OnSideClick();
    void OnBackgroundClick();
    void OnGlassesClick();
    void OnSmoothieClick();
    Engine::Routine DelayedHide(float seconds);

    std::shared_ptr<::VisualSettings> visualSettings_;
    Engine::RoutineHandle hide_;
};

}  // namespace DefaultNamespace::SidePanel

namespace DefaultNamespace::Panel::Bottom {

// The panel that carries the carousel and the tabs; its show animation calls Shown at its end.
class BottomPanelView : public Window::BaseWindowView {
  public:
    Engine::Signal<> OnShown;
    void Shown() { OnShown(); }
    void OnAnimationEvent(const std::string& method) override {
        if (method == "Shown") Shown();
    }
};

// Shows the panel when play begins and announces when it has appeared.
class BottomPanelMediator : public Core::MediatorOf<BottomPanelView> {
  public:
    void OnRegister() override;

  private:
    void OnGameStart(bool immediately);
    void OnShown();
};

}  // namespace DefaultNamespace::Panel::Bottom

namespace DefaultNamespace {

// Whether the scene is the first of this run of the app (then the start screen waits for a tap).
// The context binds it from the next-level command's flag.
struct FirstLevelOfRun {
    bool IsFirstLevel = true;
};

// The start screen over the first level of a run: a tap anywhere begins play.
class StartWindowView : public Core::View {
  public:
    Engine::Signal<> OnClick;
    // The view's first frame in the scene.
    Engine::Signal<> OnFirstUpdate;

    void Click() { OnClick(); }
    void Hide() { Object().SetActive(false); }

    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const Engine::PointerEvent&) override { Click(); }
    void Start() override { OnFirstUpdate(); }
};

// Keeps the start screen up on the first level of a run and starts play on its tap; skips it on
// every later level.
class StartWindowMediator : public Core::MediatorOf<StartWindowView> {
  public:
    void Inject(Core::Injector& in) { firstLevel_ = in.Get<FirstLevelOfRun>(); }
    void OnRegister() override;

  private:
    void OnFirstUpdate();
    void OnClick();

    std::shared_ptr<FirstLevelOfRun> firstLevel_;
};

}  // namespace DefaultNamespace
