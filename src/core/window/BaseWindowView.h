#pragma once
#include <string>

#include "core/framework/Mediation.h"
#include "platform/engine/Components.h"

namespace DefaultNamespace::Window {

// A panel shown once per level: Show activates it (its animator plays the entry), Hide fires the
// "hide" trigger, Appear jumps straight to the shown state.
class BaseWindowView : public Core::View {
  public:
    static const std::string& ShowId();
    static const std::string& HideId();

    virtual void Show();
    virtual void Appear();
    virtual void Hide();

  protected:
    // The animator on the same object, looked up on first use and then kept.
    Engine::Animator* GetAnimator();

  private:
    Engine::Animator* animator_ = nullptr;
    bool animatorLooked_ = false;
};

// A window that opens and closes repeatedly, driven by the "show" and "hide" flags.
class BaseReopanableWindowView : public BaseWindowView {
  public:
    void Show() override;
    void Hide() override;
    bool IsVisible() const { return isVisible_; }

  private:
    bool isVisible_ = false;
};

}  // namespace DefaultNamespace::Window
