#pragma once
#include "core/framework/Mediation.h"
#include "core/framework/Subscriptions.h"
#include "core/window/BaseWindowView.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace::Window::Fail {

// The window after a failed level: a single way on, Continue. The same level is played again.
class LevelFailWindowView : public BaseWindowView {
  public:
    Engine::Signal<> OnContinueClick;
    Engine::Signal<> OnHidden;

    void OnContinue() { OnContinueClick(); }
    void OnHiddenClick() { OnHidden(); }

    Engine::Button* ContinueButton() const { return continue_; }

    void Awake() override;
    void OnAnimationEvent(const std::string& method) override;
    // Scene fields (paths): "_continue" (Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Button* continue_ = nullptr;
    Core::Subscriptions buttons_;
};

// Shows the window on LevelFailed and moves on with one NextLevel once it has hidden, however
// often Continue is tapped meanwhile.
class LevelFailWindowMediator : public Core::MediatorOf<LevelFailWindowView> {
  public:
    void OnRegister() override;

  private:
    void OnLevelFail();
    void OnContinueClick();
    void OnHidden();

    bool hiddenListened_ = false;
    bool nextDispatched_ = false;
};

}  // namespace DefaultNamespace::Window::Fail
