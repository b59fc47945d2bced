#pragma once
#include "core/framework/Mediation.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace::Window {

// The modal backdrop: a full-screen dimmer under the open window; a tap on it raises OnClick.
class WindowView : public Core::View {
  public:
    Engine::Signal<> OnClick;

    void SetActiveState(bool active);
    Engine::GameObject* Backdrop() const { return backdrop_; }

    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const Engine::PointerEvent&) override { OnClick(); }
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::GameObject* backdrop_ = nullptr;  // defaults to the view's own object
};

// Switches the backdrop with the events of the windows above it and turns a tap on it into
// WindowBackClick. It keeps the set of open windows that hold it (shop, settings, out-of-hints
// window, store, a requested video): a closing window switches it off only when no other one is
// still open, so an open window never loses its dim layer and none is left without one.
class WindowMediator : public Core::MediatorOf<WindowView> {
  public:
    void OnRegister() override;

  private:
    void OnBackClick();
    void OnWindowEvent(const Core::EventRecord& record);

    unsigned owners_ = 0;
};

}  // namespace DefaultNamespace::Window
