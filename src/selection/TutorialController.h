#pragma once
#include <memory>

#include "core/framework/Injector.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/ITutorialController.h"

namespace DefaultNamespace {

// Levels up to and including VisualSettings.TutorialLevel run the tutorial. Read at every call, so
// it follows the saved level.
class TutorialController : public ITutorialController {
  public:
    void Inject(Core::Injector& in) {
        visualSettings_ = in.Get<VisualSettings>();
        userData_ = in.Get<Data::UserData>();
    }

    bool IsInTutorial() const override;

  private:
    std::shared_ptr<VisualSettings> visualSettings_;
    std::shared_ptr<Data::UserData> userData_;
};

}  // namespace DefaultNamespace
