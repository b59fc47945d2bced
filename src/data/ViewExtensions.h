#pragma once
#include <memory>
#include <ranges>
#include <type_traits>
#include <vector>

#include "data/LevelSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace Data {

// Texture, position and random routines of the screens.
class ViewExtensions {
  public:
    // Transparent black: the pixels above a smoothie.
    static constexpr Engine::Color32 EMPTY_COLOR{0, 0, 0, 0};

    // Paints the layers as horizontal stripes into the cached texture of this size (so every call
    // with the same size paints the same texture object): row y (0 at the bottom) takes the juice
    // colour of the first layer whose Persent is above y / height, or EMPTY_COLOR. A layer without
    // an ingredient paints EMPTY_COLOR. No layers: an error line and the engine's white texture.
    // `layers` holds GoalConfig values or pointers to them.
    //
    // Only the rows whose colour differs from the last painting are written, and the texture is
    // marked for upload only when a row changed; a texture whose pixels were applied by someone
    // else since (its version moved on) is painted in full.
    template <std::ranges::range R>
    static Engine::TexturePtr Generate(const R& layers, int textureWidth, int textureHeight) {
        return Paint(StripesOf(layers), textureWidth, textureHeight);
    }
    template <std::ranges::range R>
    static Engine::TexturePtr Generate(const R* layers, int textureWidth, int textureHeight) {
        if (!layers) return Paint({}, textureWidth, textureHeight);
        return Generate(*layers, textureWidth, textureHeight);
    }

    // The colour of each of `height` rows of the layers' picture, as Generate paints them (row 0
    // at the bottom), into `rows`.
    template <std::ranges::range R>
    static void RowColors(const R& layers, int height, std::vector<Engine::Color32>& rows) {
        FillRows(StripesOf(layers), height, rows);
    }

    // A new texture of the source's size showing the source's rows i with i / height up to
    // `fillAmount` and EMPTY_COLOR above; the row at the fill line stays visible. A missing
    // source logs an error and gives nullptr.
    static Engine::TexturePtr UpdateHorizontalFill(const Engine::TexturePtr& texture, float fillAmount);

    // The first cached texture of exactly this size, or a new one (point filtering, clamped
    // wrapping) added to the cache. The cache lives for the whole run and only grows.
    static Engine::TexturePtr Get(int textureWidth, int textureHeight);
    // A new transparent texture of this size, not cached.
    static Engine::TexturePtr Create(int textureWidth, int textureHeight);

    // World position of the object's pivot, one coordinate at a time.
    static void SetX(Engine::GameObject& object, float x);
    static void SetY(Engine::GameObject& object, float y);
    // Anchored position of a screen rectangle, one coordinate at a time.
    static void SetXAnchored(Engine::RectTransform& rect, float x);
    static void SetYAnchored(Engine::RectTransform& rect, float y);
    static void SetXAnchored(Engine::GameObject& object, float x) { SetXAnchored(object.rect, x); }
    static void SetYAnchored(Engine::GameObject& object, float y) { SetYAnchored(object.rect, y); }

    // A random offset. The sign (one for both axes) is drawn first: +1 when a uniform draw is
    // above 0.5. Outside the circle: sign * (draw in [0, x], then draw in [0, y]). Inside: a point
    // of the unit circle scaled by `vector` axis by axis, times the sign.
    static Engine::Vec2 GetRandom(Engine::Vec2 vector, bool insideCircle);

    // Starts every active particle effect on the object and below it.
    static void PlayParticles(Engine::GameObject& object);

  private:
    struct Stripe {
        float persent;
        Engine::Color32 color;
    };
    static Stripe StripeOf(const GoalConfig& layer) {
        return {layer.Persent(), layer.Ingredient()
                                     ? layer.Ingredient()->IngredientImage().JuiceColor().ToColor32()
                                     : EMPTY_COLOR};
    }
    template <class P>
    requires requires(const P& p) { StripeOf(*p); }
    static Stripe StripeOf(const P& layer) {
        if (!layer) return {0.f, EMPTY_COLOR};
        return StripeOf(*layer);
    }
    template <std::ranges::range R>
    static std::vector<Stripe> StripesOf(const R& layers) {
        std::vector<Stripe> stripes;
        for (const auto& layer : layers) stripes.push_back(StripeOf(layer));
        return stripes;
    }
    static void FillRows(const std::vector<Stripe>& stripes, int height, std::vector<Engine::Color32>& rows);
    static Engine::TexturePtr Paint(const std::vector<Stripe>& stripes, int textureWidth, int textureHeight);
};

}  // namespace Data
