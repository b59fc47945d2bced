#pragma once

namespace DefaultNamespace {

// Whether the current level is a tutorial level.
class ITutorialController {
  public:
    virtual ~ITutorialController() = default;
    virtual bool IsInTutorial() const = 0;
};

}  // namespace DefaultNamespace
