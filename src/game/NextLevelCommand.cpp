/*
 * Ends a level, clearing the first-level flag before the load because the next context copies it.
 */
#include "game/NextLevelCommand.h"

namespace DefaultNamespace::Commands {

bool NextLevelCommand::IsFirstLevel = true;

void NextLevelCommand::Execute() {
    dispatcher->Dispatch<Data::GameEvent::InterstitialRequest>();
    IsFirstLevel = false;
    runtime_->LoadScene(0);
}

}  // namespace DefaultNamespace::Commands
