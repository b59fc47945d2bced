/*
 * Paints colour stripes into textures kept in a cache by size, makes copies of textures blanked
 * above a fill level, and holds small helpers for positions, random offsets and particles. In a
 * painting, Paint finds the cache entry, FillRows turns the stripes into one colour per row, and
 * those are compared with the entry's last rows so that just the differing ones are written. The
 * cache and the row buffer are shared statics used without a lock, so paintings must not overlap.
 */
#include "data/ViewExtensions.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/Components.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace Data {
namespace {

// A texture of the cache and the row colours it was last painted with, valid while the texture's
// version is the one the painting left.
struct CachedTexture {
    // Get and Paint hand out this same pointer, so a later painting of this size also changes what
    // earlier callers show.
    Engine::TexturePtr texture;
    std::vector<Engine::Color32> rows;
    std::uint64_t version = 0;
};

std::vector<CachedTexture>& TextureCache() {
    static std::vector<CachedTexture> cache;
    return cache;
}

// The reference points into the vector, and adding another size may move the entries, so it must
// not be kept across another CacheEntry call.
CachedTexture& CacheEntry(int textureWidth, int textureHeight) {
    auto& cache = TextureCache();
    for (auto& entry : cache)
        if (entry.texture->Width() == textureWidth && entry.texture->Height() == textureHeight) return entry;
    Engine::TexturePtr texture = ViewExtensions::Create(textureWidth, textureHeight);
    texture->filterMode = Engine::FilterMode::Point;
    texture->wrapMode = Engine::WrapMode::Clamp;
    // The empty row list differs in size from any painting with rows, which makes the first
    // painting write all of them.
    cache.push_back({std::move(texture), {}, 0});
    return cache.back();
}

}  // namespace

void ViewExtensions::FillRows(const std::vector<Stripe>& stripes, int height,
                              std::vector<Engine::Color32>& rows) {
    // A negative height would turn into a huge size in resize. With h at 0 the loop below stops
    // before it divides by height.
    const int h = std::max(0, height);
    rows.resize(static_cast<size_t>(h));
    // Row y takes the first stripe whose persent is above y / height. The level only grows with y,
    // so a stripe is above the levels of a run of rows from the bottom: the rows below the first
    // whose level reaches it. Each stripe colours the rows of its run that no earlier one took.
    int taken = 0;
    for (const Stripe& s : stripes) {
        if (taken == h) break;
        // The search starts at `taken`, so a stripe no higher than an earlier one gets no rows.
        // With height 4 and stripes 0.5 and 1.0 the levels are 0, 0.25, 0.5 and 0.75: the first
        // stripe tries row 2 (0.5 is not above 0.5), then row 1, and takes rows 0 and 1; the
        // second takes rows 2 and 3.
        int below = taken, above = h;  // the stripe is above the levels of rows < below
        while (below < above) {
            const int y = below + (above - below) / 2;
            if (s.persent > static_cast<float>(y) / static_cast<float>(height))
                below = y + 1;
            else
                above = y;
        }
        std::fill(rows.begin() + taken, rows.begin() + below, s.color);
        taken = std::max(taken, below);
    }
    std::fill(rows.begin() + taken, rows.end(), EMPTY_COLOR);
}

Engine::TexturePtr ViewExtensions::Paint(const std::vector<Stripe>& stripes, int textureWidth,
                                         int textureHeight) {
    // Returning before the lookup keeps an empty list from adding a texture to the cache.
    if (stripes.empty()) {
        Engine::Log::Error("GoalVisualConfigs is null or empty");
        return Engine::Texture::White();
    }
    CachedTexture& entry = CacheEntry(textureWidth, textureHeight);
    Engine::Texture& texture = *entry.texture;
    const int width = texture.Width();
    const int height = texture.Height();
    static std::vector<Engine::Color32> rows;
    FillRows(stripes, height, rows);
    // The size test also keeps entry.rows[i] within range in the loop.
    const bool known = entry.version == texture.Version() && entry.rows.size() == rows.size();
    auto& pixels = texture.Pixels();
    bool changed = false;
    // The colour depends on the row only: each row that differs is filled with it.
    for (int y = 0; y < height; ++y) {
        const auto i = static_cast<size_t>(y);
        if (known && entry.rows[i] == rows[i]) continue;
        // The cast comes before the multiplication, so the offset is not computed in int.
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        std::fill(row, row + width, rows[i]);
        changed = true;
    }
    // Copied, not moved, so the static buffer keeps its memory for the next painting.
    entry.rows = rows;
    if (changed) texture.Apply();
    // Read after Apply; otherwise this painting's own upload would look like someone else's and
    // force a full repaint next time.
    entry.version = texture.Version();
    return entry.texture;
}

Engine::TexturePtr ViewExtensions::UpdateHorizontalFill(const Engine::TexturePtr& texture, float fillAmount) {
    if (!texture) {
        Engine::Log::Error("UpdateHorizontalFill: no texture to fill");
        return nullptr;
    }
    const int width = texture->Width();
    const int height = texture->Height();
    Engine::TexturePtr result = Create(width, height);
    result->filterMode = Engine::FilterMode::Point;
    result->wrapMode = Engine::WrapMode::Clamp;
    const auto& source = texture->Pixels();
    auto& target = result->Pixels();
    for (int i = 0; i < height; ++i) {
        // With height 4 and fillAmount 0.5, row 2 stays (0.5 is not below 0.5) and row 3 is
        // cleared. At 0 the bottom row still shows.
        const bool hidden = fillAmount < static_cast<float>(i) / static_cast<float>(height);
        const auto offset = static_cast<std::ptrdiff_t>(i) * width;
        if (hidden)
            std::fill(target.begin() + offset, target.begin() + offset + width, EMPTY_COLOR);
        else
            std::copy(source.begin() + offset, source.begin() + offset + width, target.begin() + offset);
    }
    result->Apply();
    return result;
}

// The caller shares this texture with Paint, so the next painting of the size overwrites what the
// caller drew.
Engine::TexturePtr ViewExtensions::Get(int textureWidth, int textureHeight) {
    return CacheEntry(textureWidth, textureHeight).texture;
}

// The pixels are filled but not applied; Paint and UpdateHorizontalFill call Apply once they have
// written their rows.
Engine::TexturePtr ViewExtensions::Create(int textureWidth, int textureHeight) {
    auto texture = std::make_shared<Engine::Texture>(textureWidth, textureHeight);
    std::fill(texture->Pixels().begin(), texture->Pixels().end(), EMPTY_COLOR);
    return texture;
}

void ViewExtensions::SetX(Engine::GameObject& object, float x) {
    const Engine::Vec2 p = object.WorldPosition();
    object.SetWorldPosition({x, p.y});
}

void ViewExtensions::SetY(Engine::GameObject& object, float y) {
    const Engine::Vec2 p = object.WorldPosition();
    object.SetWorldPosition({p.x, y});
}

void ViewExtensions::SetXAnchored(Engine::RectTransform& rect, float x) {
    rect.anchoredPosition.x = x;
}

void ViewExtensions::SetYAnchored(Engine::RectTransform& rect, float y) {
    rect.anchoredPosition.y = y;
}

Engine::Vec2 ViewExtensions::GetRandom(Engine::Vec2 vector, bool insideCircle) {
    // Drawn before the branch, so both modes use up this value first; moving it would change the
    // results of a seeded sequence.
    const float sign = Engine::Random::Value() > 0.5f ? 1.f : -1.f;
    if (!insideCircle) {
        const float x = Engine::Random::Range(0.f, vector.x);
        const float y = Engine::Random::Range(0.f, vector.y);
        return {sign * x, sign * y};
    }
    float x = 0.f, y = 0.f;
    Engine::Random::InsideUnitCircle(x, y);
    // For a vector of (2, 4), a circle point (0.5, -0.5) and sign -1 this gives (-1, 2).
    return {x * vector.x * sign, y * vector.y * sign};
}

void ViewExtensions::PlayParticles(Engine::GameObject& object) {
    for (Engine::ParticleEffect* effect : object.GetComponentsInChildren<Engine::ParticleEffect>(false))
        effect->Play();
}

}  // namespace Data
