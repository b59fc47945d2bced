/*
 * Answers whether the saved level still counts as a tutorial level.
 */
#include "selection/TutorialController.h"

namespace DefaultNamespace {

bool TutorialController::IsInTutorial() const {
    return visualSettings_->TutorialLevel() >= static_cast<int>(userData_->Level);
}

}  // namespace DefaultNamespace
