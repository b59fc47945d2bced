#pragma once
// Ingredient art: one drawing per ingredient (chosen by name, falling back to its silhouette kind), the
// carousel icon and the mashing frames.
#include <string>
#include <vector>

#include "raster.h"

namespace baker {

struct IngredientArt {
    std::string lower;  // e.g. "bolgpepper"
    std::string shape;  // silhouette kind from the manifest, e.g. "pepper"
    Rgba color;         // juice colour
};

// True when `shape` names a silhouette kind that has a drawing.
bool KnownShape(const std::string& shape);
std::vector<std::string> KnownShapes();

// The ingredient drawn whole and centred, fitted into a square of `size` pixels with `margin` free pixels.
Canvas IngredientIcon(const IngredientArt& art, int size, float margin);
// The mashing frames, `count` of them, each `size` x `size`. Frame 0 is the whole ingredient. The frames
// up to the end of the press part squash, crack and burst it into pulp with juice splashes; the rest
// recover it to a squeezed but whole ingredient.
std::vector<Canvas> MashFrames(const IngredientArt& art, int count, int size);

// Draws the ingredient in design units (a 256 box centred on 128, 128) onto `c` with the canvas' view.
void DrawIngredient(Canvas& c, const IngredientArt& art);

}  // namespace baker
