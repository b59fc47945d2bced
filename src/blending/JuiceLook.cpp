#include "blending/JuiceLook.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace DefaultNamespace {

namespace {

// Light on the juice across one row, from the left wall (u = 0) to the right wall (u = 1):
// above 0 lightens, below 0 darkens, 0 (the middle of the glass) leaves the juice as it is.
float LightAcross(float u) {
    const float wall = std::max(0.f, 1.f - u / 0.09f) * 0.34f;
    const float stripe = std::max(0.f, 1.f - std::fabs(u - 0.2f) / 0.06f) * 0.16f;
    const float shadow = std::max(0.f, 1.f - (1.f - u) / 0.12f) * 0.08f;
    return wall + stripe - shadow;
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l));
}

}  // namespace

void JuiceLook::Prepare(const std::vector<std::uint8_t>& maskAlpha, int width, int height) {
    mask_ = maskAlpha;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    mask_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    shade_ = std::make_shared<Engine::Texture>(width_, height_);
    shade_->filterMode = Engine::FilterMode::Bilinear;
    shade_->wrapMode = Engine::WrapMode::Clamp;
    std::vector<Engine::Color32>& pixels = shade_->Pixels();
    for (int y = 0; y < height_; ++y) {
        // The inside of the glass on this row: where the mask is at least half opaque.
        int left = -1, right = -1;
        for (int x = 0; x < width_; ++x) {
            if (Mask(x, y) < 128) continue;
            if (left < 0) left = x;
            right = x;
        }
        for (int x = 0; x < width_; ++x) {
            Engine::Color32& texel =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
            texel = {0, 0, 0, 0};
            if (left < 0 || right <= left) continue;
            const float u = std::clamp((static_cast<float>(x) + 0.5f - static_cast<float>(left)) /
                                           static_cast<float>(right + 1 - left),
                                       0.f, 1.f);
            const float light = LightAcross(u);
            if (light == 0.f) continue;
            // White over the juice lightens it, black darkens it.
            const std::uint8_t c = light > 0.f ? 255 : 0;
            texel = {c, c, c, Byte(std::fabs(light) * static_cast<float>(Mask(x, y)))};
        }
    }
    shade_->Apply();
    strip_ = std::make_shared<Engine::Texture>(width_, STRIP_HEIGHT);
    strip_->filterMode = Engine::FilterMode::Bilinear;
    strip_->wrapMode = Engine::WrapMode::Clamp;
    dirty_ = true;
}

std::uint8_t JuiceLook::Mask(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return mask_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void JuiceLook::SetSurface(int rows, Engine::Color32 top) {
    if (rows == surface_ && top == top_) return;
    surface_ = rows;
    top_ = top;
    dirty_ = true;
}

void JuiceLook::Kick() {
    swell_ = std::min(MAX_SWELL, swell_ + KICK);
}

bool JuiceLook::Step(float seconds) {
    if (swell_ > 0.f && seconds > 0.f) {
        // Two waves that run across the glass at their own speeds.
        phase_ = std::fmod(phase_ + seconds * 9.f, 2000.f * 3.14159265f);
        swell_ *= std::exp(-seconds / SETTLE_SECONDS);
        if (swell_ < 0.05f) swell_ = 0.f;
        dirty_ = true;
    }
    return dirty_;
}

float JuiceLook::Wave(int x) const {
    if (swell_ <= 0.f) return 0.f;
    const float fx = static_cast<float>(x);
    return swell_ * (0.65f * std::sin(phase_ + fx * 0.19f) + 0.35f * std::sin(1.7f * phase_ - fx * 0.41f));
}

void JuiceLook::PaintStrip() {
    dirty_ = false;
    if (!strip_) return;
    std::vector<Engine::Color32>& pixels = strip_->Pixels();
    std::fill(pixels.begin(), pixels.end(), Engine::Color32{0, 0, 0, 0});
    if (surface_ > 0 && top_.a > 0) {
        // The surface line: the top colour lightened.
        const Engine::Color32 line{static_cast<std::uint8_t>(top_.r + (255 - top_.r) * 3 / 10),
                                   static_cast<std::uint8_t>(top_.g + (255 - top_.g) * 3 / 10),
                                   static_cast<std::uint8_t>(top_.b + (255 - top_.b) * 3 / 10), top_.a};
        constexpr float LINE = 1.3f;
        for (int x = 0; x < width_; ++x) {
            // Strip row r lies on juice row surface_ - STRIP_BELOW + r; the flat top is at
            // STRIP_BELOW.
            const float top = static_cast<float>(STRIP_BELOW) + Wave(x);
            for (int r = 0; r < STRIP_HEIGHT; ++r) {
                const float centre = static_cast<float>(r) + 0.5f;
                const std::uint8_t mask = Mask(x, surface_ - STRIP_BELOW + r);
                if (mask == 0) continue;
                // How much of the texel lies under the wavy surface, and under the line.
                const float inside = std::clamp(top - centre + 0.5f, 0.f, 1.f);
                const float onLine =
                    std::clamp(LINE - std::fabs(top - LINE * 0.5f - centre) + 0.5f, 0.f, 1.f);
                float cover = 0.f;
                Engine::Color32 c = top_;
                if (onLine > 0.f) {
                    c = line;
                    cover = std::min(onLine, inside);
                } else if (centre > static_cast<float>(STRIP_BELOW)) {
                    // A crest above the flat top: juice where the picture shows none.
                    cover = inside;
                }
                if (cover <= 0.f) continue;
                c.a = Byte(static_cast<float>(top_.a) * cover * static_cast<float>(mask) / 255.f);
                pixels[static_cast<size_t>(r) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
            }
        }
    }
    strip_->Apply();
}

}  // namespace DefaultNamespace
