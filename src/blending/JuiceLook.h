#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace DefaultNamespace {

// The light on the juice in the glass, drawn over the juice picture (which stays one flat colour
// per layer, as the rules paint it): a shade picture (a highlight near the left wall, a softer
// stripe beside it, a shadow at the right wall) shown up to the juice's height, and a surface
// strip at the top of the juice: a lighter line, and the waves that landing drops raise and that
// settle when the stream stops. Both are cut to the inside of the glass by the juice mask's alpha.
class JuiceLook {
  public:
    // Strip rows below and above the flat surface, in juice texels.
    static constexpr int STRIP_BELOW = 4;
    static constexpr int STRIP_ABOVE = 5;
    static constexpr int STRIP_HEIGHT = STRIP_BELOW + STRIP_ABOVE;

    // The mask's alpha over the juice texels, w x h, rows bottom first. Paints the shade picture.
    void Prepare(const std::vector<std::uint8_t>& maskAlpha, int width, int height);
    bool Prepared() const { return shade_ != nullptr; }

    // The juice's top: rows filled from the bottom (0 = empty glass) and the top layer's colour.
    void SetSurface(int rows, Engine::Color32 top);
    int SurfaceRows() const { return surface_; }

    // A drop landed: the surface takes a little more swell.
    void Kick();
    // Advances the waves by `seconds`; true when the strip needs painting again.
    bool Step(float seconds);
    float Swell() const { return swell_; }

    // Paints the strip for the surface and waves as they are now.
    void PaintStrip();

    const Engine::TexturePtr& Shade() const { return shade_; }
    const Engine::TexturePtr& Strip() const { return strip_; }

    // Waves: the largest swell (texels), the swell a drop adds, and the seconds in which the swell
    // falls to about a third once no drop lands.
    static constexpr float MAX_SWELL = 2.2f;
    static constexpr float KICK = 0.35f;
    static constexpr float SETTLE_SECONDS = 0.45f;

  private:
    // Height of the surface above the flat line at column x, in texels.
    float Wave(int x) const;
    std::uint8_t Mask(int x, int y) const;

    std::vector<std::uint8_t> mask_;
    int width_ = 0, height_ = 0;
    Engine::TexturePtr shade_;
    Engine::TexturePtr strip_;
    int surface_ = 0;
    Engine::Color32 top_{0, 0, 0, 0};
    float swell_ = 0.f;
    float phase_ = 0.f;
    bool dirty_ = true;
};

}  // namespace DefaultNamespace
