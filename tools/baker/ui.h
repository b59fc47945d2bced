#pragma once
// Interface art: buttons, icons, cards, tabs and the prize wheel. Each drawing works in the pixel units of
// its sprite size.
#include <string>

#include "raster.h"

namespace baker {

struct UiSprite {
    int w = 0, h = 0;
    void (*draw)(Canvas&) = nullptr;
};

// The interface sprite `name` ("button_green", "coin", ...), or an empty sprite (draw == nullptr).
UiSprite FindUiSprite(const std::string& name);
// The wheel sprite `name` ("wheel_rim", "wheel_arrow", "wheel_hub").
UiSprite FindWheelSprite(const std::string& name);
// A wheel sector is named "<colour> sector" ("red sector"); true (and the colour) for a known colour.
bool WheelSectorColour(const std::string& name, Rgba* out);
// One 45-degree sector at the top of a 512 x 512 wheel.
Canvas WheelSector(Rgba colour);
// Edge shadows of the carousel ("shadow_left_on", ...).
UiSprite FindShadowSprite(const std::string& name);

// A tab button (300 x 120) in the tab's colour with `icon` (already sized) in the middle; a locked tab is
// grey with a padlock.
Canvas TabButton(const std::string& tab, const Canvas& icon, bool locked);
inline constexpr int kTabW = 300, kTabH = 120;

// Shared pieces.
void Padlock(Canvas& c, V2 centre, float size);
void BevelPill(Canvas& c, Box area, Rgba color, float radius);

}  // namespace baker
