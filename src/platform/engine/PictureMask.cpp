#include "platform/engine/PictureMask.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/engine/Assets.h"
#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"

namespace Engine {

namespace {

// What the mask's alpha over the texels is worked out from.
struct MaskSource {
    std::weak_ptr<const Texture> texture;
    std::uint64_t version = 0;
    Rect spriteRect, areaRect, maskRect;
    Affine toCanvas, toMask;
    int width = 0, height = 0;

    bool operator==(const MaskSource& o) const {
        // Bit for bit: the same inputs give the same alpha.
        auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        const auto t = texture.lock();
        return t && t == o.texture.lock() && version == o.version && same(spriteRect, o.spriteRect) &&
               same(areaRect, o.areaRect) && same(maskRect, o.maskRect) && same(toCanvas, o.toCanvas) &&
               same(toMask, o.toMask) && width == o.width && height == o.height;
    }
};

// The last mask's alpha, kept by the asset cache for the next scene.
struct LastMaskAlpha {
    MaskSource source;
    std::vector<std::uint8_t> alpha;
};

// Picture alpha times mask alpha over 255, rounded to nearest: the product over 255 never falls
// on a half, so this equals rounding the float product.
std::uint8_t Scaled(unsigned a, unsigned m) {
    return static_cast<std::uint8_t>((a * m + 127u) / 255u);
}

}  // namespace

void PictureMask::Prepare(const Assets& assets, const GameObject& area, const Image& mask, int w, int h) {
    masked_ = std::make_shared<Texture>(w, h);
    masked_->filterMode = FilterMode::Bilinear;
    masked_->wrapMode = WrapMode::Clamp;
    maskedRows_.clear();
    maskedVersion_ = 0;
    alpha_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const Sprite* sprite = mask.sprite.get();
    const Texture* maskTexture = sprite ? sprite->texture.get() : nullptr;
    if (!maskTexture) return;
    const GameObject& maskObject = mask.Object();
    const Rect areaRect = area.LocalRect();
    const Rect maskRect = maskObject.LocalRect();
    const Affine toCanvas = area.WorldMatrix();
    const Affine toMask = maskObject.WorldMatrix().Inverse();
    MaskSource source{
        sprite->texture, maskTexture->Version(), sprite->rect, areaRect, maskRect, toCanvas, toMask, w, h};
    LastMaskAlpha& last = assets.Kept<LastMaskAlpha>();
    if (last.source == source) {
        alpha_ = last.alpha;
        return;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Texel centre in the area's rectangle, then in the mask's rectangle (0..1).
            const Vec2 local{
                areaRect.x + (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * areaRect.w,
                areaRect.y + (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * areaRect.h};
            const Vec2 m = toMask.Apply(toCanvas.Apply(local));
            const float u = (m.x - maskRect.x) / maskRect.w;
            const float v = (m.y - maskRect.y) / maskRect.h;
            if (u < 0.f || u >= 1.f || v < 0.f || v >= 1.f) continue;
            const int px = static_cast<int>(sprite->rect.x + u * sprite->rect.w);
            const int py = static_cast<int>(sprite->rect.y + v * sprite->rect.h);
            if (px < 0 || py < 0 || px >= maskTexture->Width() || py >= maskTexture->Height()) continue;
            alpha_[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                maskTexture->GetPixel32(px, py).a;
        }
    }
    // Read after the pixels: a texture opened from a file may have been decoded just now.
    source.version = maskTexture->Version();
    last.source = std::move(source);
    last.alpha = alpha_;
}

TexturePtr PictureMask::Mask(const Texture& source) {
    // Whatever was there is painted over: the next rows are masked in full.
    maskedRows_.clear();
    const int w = masked_->Width(), h = masked_->Height();
    const int sw = source.Width(), sh = source.Height();
    const std::vector<Color32>& from = source.Pixels();
    std::vector<Color32>& to = masked_->Pixels();
    if (sw == w && sh == h) {
        // The picture was painted at the grid's resolution: texel for texel.
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        for (size_t i = 0; i < count; ++i) {
            Color32 c = from[i];
            c.a = Scaled(c.a, alpha_[i]);
            to[i] = c;
        }
        masked_->Apply();
        return masked_;
    }
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) columns[static_cast<size_t>(x)] = std::min(sw - 1, x * sw / w);
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(std::min(sh - 1, y * sh / h)) * static_cast<size_t>(sw);
        const size_t out = static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            Color32 c = from[row + static_cast<size_t>(columns[static_cast<size_t>(x)])];
            c.a = Scaled(c.a, alpha_[out + static_cast<size_t>(x)]);
            to[out + static_cast<size_t>(x)] = c;
        }
    }
    masked_->Apply();
    return masked_;
}

TexturePtr PictureMask::MaskRows(const std::vector<Color32>& rowColors, const RowPainter& painter, int look) {
    const int w = masked_->Width(), h = masked_->Height();
    const bool known =
        maskedVersion_ == masked_->Version() && maskedRows_.size() == rowColors.size() && maskedLook_ == look;
    std::vector<Color32>& to = masked_->Pixels();
    bool changed = false;
    for (int y = 0; y < h && static_cast<size_t>(y) < rowColors.size(); ++y) {
        const auto r = static_cast<size_t>(y);
        const Color32 c = rowColors[r];
        if (known && maskedRows_[r] == c) continue;
        const size_t out = r * static_cast<size_t>(w);
        if (painter && c.a > 0) {
            painter(y, c, to.data() + out, w);
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) to[out + x].a = Scaled(c.a, alpha_[out + x]);
            changed = true;
            continue;
        }
        // Opaque and clear rows are the common ones: their scaled alpha is the mask's, or none.
        Color32 texel = c;
        if (c.a == 255) {
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                texel.a = alpha_[out + x];
                to[out + x] = texel;
            }
        } else if (c.a == 0) {
            std::fill(to.begin() + static_cast<std::ptrdiff_t>(out),
                      to.begin() + static_cast<std::ptrdiff_t>(out) + w, c);
        } else {
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                texel.a = Scaled(c.a, alpha_[out + x]);
                to[out + x] = texel;
            }
        }
        changed = true;
    }
    maskedRows_ = rowColors;
    maskedLook_ = look;
    if (changed) masked_->Apply();
    maskedVersion_ = masked_->Version();
    return masked_;
}

}  // namespace Engine
