#pragma once
// Art of the meta screens: the window panel, the settings rows and switches, the shop's lot card,
// the store's slot frame and the prize wheel's reward badge. Each drawing works in the pixel units
// of its sprite size.
#include <string>

#include "ui.h"

namespace baker {

// The "meta" atlas sprite `name`, or an empty sprite (draw == nullptr).
UiSprite FindMetaSprite(const std::string& name);

}  // namespace baker
