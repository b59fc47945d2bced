#pragma once
#include "platform/engine/Signal.h"

namespace RV {

// Rewarded videos as the screens that offer them see them.
//
// Availability: while the offer is on screen, read IsAvailable() to set the video button and
// connect a handler to OnAvailableChange that reads it again; disconnect it when the screen
// closes. OnAvailableChange is raised on every report of the ad network, also an unchanged one.
//
// A request: on the player's tap, listen to RVShown, then dispatch RVRequest (or the other way
// round: RVShown never arrives during the dispatch of RVRequest). The RVShown handler removes
// itself first, then reads its bool once: true = the reward was earned, false = the video failed.
// When no video can play, or the player skips it, no RVShown comes at all.
class IRVController {
  public:
    virtual ~IRVController() = default;
    virtual bool IsAvailable() const = 0;

    Engine::Signal<> OnAvailableChange;
};

}  // namespace RV
