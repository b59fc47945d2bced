#pragma once
#include <cstdint>

#include "core/events/Identifiers.h"
#include "platform/engine/Math.h"

namespace Data {

// The colour aid's faint pattern of each ingredient's juice in the glass: one of nine motifs
// (lines across, up, rising, falling, dots, checks, a square grid, a diagonal grid, waves) at one
// of four sizes, so the 36 ingredients each have their own. The pattern's texels are the juice's
// colour a little lighter (or darker, for a pale juice); the others keep it.
class JuicePattern {
  public:
    static constexpr int MOTIFS = 9;
    static constexpr int SIZES = 4;
    // How far a pattern texel moves towards white (or black), out of 255.
    static constexpr int STRENGTH = 46;

    // Whether texel (x, y) (from 0) of the juice picture belongs to the ingredient's pattern.
    static bool Marks(IngredientType type, int x, int y);
    // The texel's colour: `juice` as it is, or moved towards white or black on the pattern.
    static Engine::Color32 Shade(IngredientType type, int x, int y, Engine::Color32 juice) {
        return Marks(type, x, y) ? Marked(juice) : juice;
    }
    // The juice's colour on the pattern's texels.
    static Engine::Color32 Marked(Engine::Color32 juice);
};

}  // namespace Data
