#pragma once
// Art of the windows that close a level: the result panel, title ribbons, the small result glass, the
// sunburst behind the won smoothie, the spilled glass of a failed level, the twinkle star and the
// firework spark. Each drawing works in the pixel units of its sprite size.
#include <string>

#include "ui.h"

namespace baker {

// The "results" atlas sprite `name`, or an empty sprite (draw == nullptr).
UiSprite FindResultsSprite(const std::string& name);

}  // namespace baker
