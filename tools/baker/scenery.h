#pragma once
// The glass, its store decorations, the play backgrounds and the store backgrounds. Every drawing works in
// the design units of its full-size sprite (600 x 800 for the glass, 1080 x 1920 for backgrounds) and
// uses the canvas' view, so thumbnails are the same drawing at a smaller scale.
#include <string>
#include <vector>

#include "ingredients.h"
#include "raster.h"

namespace baker {

inline constexpr int kGlassW = 600, kGlassH = 800;
inline constexpr int kBgW = 1080, kBgH = 1920;

Shape GlassOuter();
Shape GlassCavity();  // the inside that holds juice

void DrawGlass(Canvas& c);      // walls, rim and glossy highlights (transparent inside)
void DrawGlassBack(Canvas& c);  // faint tint of the back wall behind the juice
void DrawJuiceMask(Canvas& c);  // opaque white cavity
// Decoration overlay for a glass lot (glass_classic, glass_straw, ...). False for an unknown id.
bool DrawGlassDecoration(Canvas& c, const std::string& id);
bool KnownGlassDecoration(const std::string& id);
// Store lot picture: the glass with pastel layers and its decoration, centred in a w x h canvas.
Canvas GlassLot(const std::string& id, int w, int h);
// A glass with layered juice and a straw (the splash logo and store icon).
void DrawLayeredGlass(Canvas& c, bool straw);

// Play backgrounds: "fruits", "vegetables", "berries"; `stamps` are drawn faintly as a wall pattern.
void DrawPlayBackground(Canvas& c, const std::string& theme, const std::vector<IngredientArt>& stamps);
bool KnownPlayBackground(const std::string& theme);
// Store backgrounds: bg_kitchen, bg_beach, bg_night, bg_garden, bg_candy, bg_snow, bg_sunset.
bool DrawStoreBackground(Canvas& c, const std::string& id);
bool KnownStoreBackground(const std::string& id);
// The whole background design scaled to cover a w x h canvas.
Canvas ScaledBackground(const std::string& id, int w, int h);

}  // namespace baker
