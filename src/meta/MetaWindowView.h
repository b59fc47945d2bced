#pragma once
#include <string>

#include "core/window/BaseWindowView.h"
#include "platform/engine/Components.h"

namespace DefaultNamespace::Window {

// A re-openable window of the meta screens. Hidden, it stays in the scene faded out, so a
// HitTestGroup on its object (when there is one) is switched with its visibility: a hidden window
// never catches taps meant for the play screen. Its hide animation calls "OnHidden" at its end.
class MetaWindowView : public BaseReopanableWindowView {
  public:
    void Show() override;
    void Hide() override;
    void Awake() override;
    void OnAnimationEvent(const std::string& method) override;

  protected:
    // The hide animation has ended.
    virtual void HiddenByAnimation() {}

  private:
    Engine::HitTestGroup* hits_ = nullptr;
};

}  // namespace DefaultNamespace::Window
