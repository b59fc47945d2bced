#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Texture.h"

namespace Engine {

class Assets;
class GameObject;
class Image;

// A picture shown in an area's rectangle, cut to the alpha of a mask image that lies over it (the
// juice inside a glass that is narrower at its foot than at its rim). The mask's alpha over each
// texel of the picture's grid is worked out once; it is kept in the asset cache, so the next scene
// with the same mask, sprite and placement (every level's glass) takes it from there.
class PictureMask {
  public:
    // The grid of `width` x `height` texels over `area`'s rectangle, under `mask`'s sprite.
    void Prepare(const Assets& assets, const GameObject& area, const Image& mask, int width, int height);
    bool Prepared() const { return masked_ != nullptr; }
    int Width() const { return masked_->Width(); }
    int Height() const { return masked_->Height(); }
    // The mask's alpha over the grid, rows bottom first (for pictures drawn over the masked one).
    const std::vector<std::uint8_t>& Alpha() const { return alpha_; }

    // `source` (nearest texel when its size differs from the grid's) with its alpha times the mask's,
    // into the mask's own texture.
    TexturePtr Mask(const Texture& source);
    // Draws the texels of row `y` of colour `c` (a pattern over the colour) into `row`, `width` of them.
    using RowPainter = std::function<void(int y, Color32 c, Color32* row, int width)>;
    // A picture of one colour per row (bottom first, one per grid row): only the rows whose colour
    // changed since the last call are masked again (a drop moves the surface by a row or two). With
    // `painter`, rows that are not clear are drawn by it, their alpha still the row colour's times the
    // mask's; `look` tells such pictures apart: a call with another look masks every row again.
    TexturePtr MaskRows(const std::vector<Color32>& rowColors, const RowPainter& painter = {}, int look = 0);

  private:
    TexturePtr masked_;
    std::vector<std::uint8_t> alpha_;
    // Row colours last masked, valid while masked_ has the version they left.
    std::vector<Color32> maskedRows_;
    std::uint64_t maskedVersion_ = 0;
    int maskedLook_ = 0;
};

}  // namespace Engine
