#pragma once
// Art of the play-screen HUD (atlas "hud"): carousel cells, locks, tab badges, page arrows, the coin
// counter, the hint button, the side and bottom panels and the start screen.
#include <string>

#include "ui.h"

namespace baker {

// The HUD sprite `name` ("item_lock", "tab_lock", ...), or an empty sprite (draw == nullptr).
UiSprite FindSelectionSprite(const std::string& name);

}  // namespace baker
