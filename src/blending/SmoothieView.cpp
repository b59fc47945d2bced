#include "blending/SmoothieView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "data/CollectionExtensions.h"
#include "data/JuicePattern.h"
#include "data/ViewExtensions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

void SmoothieView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    ingredientImage_ = &reader.Ref<Engine::Image>(fields, "_ingredientImage");
    ingredient_ = &reader.RequiredObject(fields, "_ingredient");
    tutorialView_ = &reader.RequiredObject(fields, "_tutorialView");
    juice_ = &reader.Ref<Engine::Image>(fields, "_juice");
    decoration_ = &reader.Ref<Engine::Image>(fields, "_decoration");
    waterSpawner_ = &reader.Ref<WaterSpawner::WaterSpawner>(fields, "_waterSpawner");
    markPrefab_ = &reader.Ref<Mark>(fields, "_markPrefab");
    marksContainer_ = &reader.RequiredObject(fields, "_marksContainer");
    bottom_ = &reader.RequiredObject(fields, "_bottom");
    top_ = &reader.RequiredObject(fields, "_top");
    colliderDestroyer_ = &reader.Ref<ColliderDestroyer>(fields, "_colliderDestroyer");
    juiceMask_ = fields.contains("_juiceMask") ? &reader.Ref<Engine::Image>(fields, "_juiceMask") : nullptr;
    fillCue_ = reader.OptionalObject(fields, "_fillCue");
    if (fields.contains("_xShake")) xShake_ = reader.RangeValue(fields.at("_xShake"), "_xShake");
    if (fields.contains("_yShake")) yShake_ = reader.RangeValue(fields.at("_yShake"), "_yShake");
    if (fields.contains("_size")) size_ = reader.RangeValue(fields.at("_size"), "_size");
    decorationPositions_.clear();
    if (fields.contains("_decorationPositions")) {
        const auto& list = fields.at("_decorationPositions");
        if (!list.is_array()) reader.Fail("_decorationPositions", "must be a list");
        for (const auto& entry : list) {
            if (!entry.is_object() || !entry.contains("_position"))
                reader.Fail("_decorationPositions", "each entry needs \"_position\" and \"_id\"");
            DecorationPosition position;
            position._position = &reader.Object(entry.at("_position"), "_decorationPositions");
            position._id = reader.Get<std::string>(entry, "_id", "");
            decorationPositions_.push_back(std::move(position));
        }
    }
}

void SmoothieView::Awake() {
    ingredientImage_->Object().SetActive(false);
    homePosition_ = ingredient_->WorldPosition();
    // An image without a picture draws a plain rectangle: an empty glass shows a clear texture.
    if (!juice_->texture && !juice_->sprite) juice_->texture = Data::ViewExtensions::Create(1, 1);
    // Lost drops are reported whether or not a press is running: drops outlive the press.
    waterSpawner_->OnDropLost.Connect(this, &SmoothieView::HandleDropLost);
}

void SmoothieView::OnDestroy() {
    if (waterSpawner_) {
        waterSpawner_->OnDropLost.Disconnect(this, &SmoothieView::HandleDropLost);
        waterSpawner_->OnSpawned.Disconnect(this, &SmoothieView::HandleSpawned);
    }
}

// ---- Pointer ----

void SmoothieView::OnPointerDown(const Engine::PointerEvent&) {
    if (pointerDown_) return;
    pointerDown_ = true;
    OnClick();
}

void SmoothieView::OnPointerUp(const Engine::PointerEvent&) {
    pointerDown_ = false;
    OnUp();
}

// ---- Ingredient ----

void SmoothieView::UpdateIngredient(const Engine::TexturePtr& texture) {
    ingredientImage_->Object().SetActive(true);
    ingredientImage_->texture = texture;
    ingredientImage_->SetNativeSize();
    ingredient_->SetWorldPosition(homePosition_);
}

void SmoothieView::MashIngredient(const std::vector<Engine::TexturePtr>& frames, float delay) {
    if (frames.empty()) return;
    isRecovering_ = false;
    ingredientAnimation_ = StartRoutine(AnimationIngredientsRoutine(frames, delay));
}

void SmoothieView::StopAnimateIngredient() {
    if (ingredientAnimation_) StopRoutine(ingredientAnimation_);
}

bool SmoothieView::IsMashing() const {
    return ingredientAnimation_ && GetRuntime().Routines().IsRunning(ingredientAnimation_);
}

Engine::Routine SmoothieView::AnimationIngredientsRoutine(std::vector<Engine::TexturePtr> frames,
                                                          float delay) {
    auto parts = Data::CollectionExtensions::Split(frames, 2);
    // The first part plays while the glass is held, the second after release; the rest is unused.
    if (!parts.empty()) co_await SetTextures(parts[0], delay);
    // A named awaiter: g++ 12 destroys a temporary one holding a std::function twice.
    Engine::WaitUntil untilReleased{[this] { return isRecovering_; }};
    co_await untilReleased;
    if (parts.size() > 1) co_await SetTextures(parts[1], delay * 0.5f);
}

Engine::Routine SmoothieView::SetTextures(std::vector<Engine::TexturePtr> frames, float delay) {
    for (const auto& frame : frames) {
        ingredientImage_->texture = frame;
        co_await Engine::WaitRealSeconds{delay};
    }
}

void SmoothieView::StartShacking(float delay) {
    shackingAnimation_ = StartRoutine(Shake(delay));
}

void SmoothieView::StopShacking() {
    if (shackingAnimation_) StopRoutine(shackingAnimation_);
}

bool SmoothieView::IsShaking() const {
    return shackingAnimation_ && GetRuntime().Routines().IsRunning(shackingAnimation_);
}

Engine::Routine SmoothieView::Shake(float delay) {
    const Engine::Vec2 base = ingredient_->WorldPosition();
    for (;;) {
        Data::ViewExtensions::SetX(*ingredient_, base.x + Engine::Random::Range(xShake_.min, xShake_.max));
        Data::ViewExtensions::SetY(*ingredient_, base.y + Engine::Random::Range(yShake_.min, yShake_.max));
        co_await Engine::WaitRealSeconds{delay};
    }
}

// ---- Marks, tutorial, decoration ----

void SmoothieView::UpdateMarks(const std::vector<Data::GoalConfig>& goals) {
    const Engine::Vec2 b = bottom_->rect.anchoredPosition;
    const Engine::Vec2 t = top_->rect.anchoredPosition;
    const Engine::Vec2 sb = bottom_->rect.sizeDelta;
    const Engine::Vec2 st = top_->rect.sizeDelta;
    for (const auto& goal : goals) {
        const float p = goal.Persent();
        Engine::GameObject& copy = GetScene().Instantiate(markPrefab_->Object(), *marksContainer_);
        copy.rect.anchoredPosition = b + (t - b) * p;
        copy.rect.sizeDelta = sb + (st - sb) * p;
        copy.SetActive(true);
        if (auto* mark = copy.GetComponent<Mark>())
            mark->UpdateMl(static_cast<int>(p * static_cast<float>(GLASS_CAPACITY)));
    }
}

void SmoothieView::SetTutorialState(bool active) {
    tutorialView_->SetActive(active);
}

void SmoothieView::HideGlassDecoration() {
    decoration_->Object().SetActive(false);
}

void SmoothieView::UpdateGlassDecoration(const Engine::SpritePtr& sprite, const std::string& id) {
    if (!sprite) {
        Engine::Log::Error("Null decoration");
        HideGlassDecoration();
        return;
    }
    decoration_->sprite = sprite;
    for (const auto& position : decorationPositions_) {
        if (position.Id() != id) continue;
        if (!id.empty()) decoration_->Object().rect.anchoredPosition = position.Position();
        break;
    }
    decoration_->Object().SetActive(true);
}

// ---- Juice ----

void SmoothieView::ShowJuice(Engine::Color color, float dropSpawnDelay, float speedIncreaseDelay,
                             Data::IngredientType ingredientType, std::function<bool()> allDropDestroyed) {
    if (!juiceAttached_) {
        waterSpawner_->OnSpawned.Connect(this, &SmoothieView::HandleSpawned);
        juiceAttached_ = true;
    }
    // The spawner moves first, so that even the first drop of a press leaves from the ingredient's
    // own spawn point.
    waterSpawner_->UpdatePosition(ingredientType);
    waterSpawner_->StartSpawn(dropSpawnDelay, speedIncreaseDelay, size_, color, std::move(allDropDestroyed));
}

void SmoothieView::StopJuice() {
    waterSpawner_->StopSpawn();
    waterSpawner_->OnSpawned.Disconnect(this, &SmoothieView::HandleSpawned);
    juiceAttached_ = false;
}

void SmoothieView::UpdateJuice(const Engine::TexturePtr& texture) {
    juice_->texture = juiceMask_ && texture ? MaskJuice(*texture) : texture;
}

void SmoothieView::UpdateJuice(const std::vector<Data::GoalConfig>& layers,
                               const Engine::TexturePtr& picture) {
    // No layers paint the engine's white picture, which is masked as any other picture.
    if (!juiceMask_ || layers.empty()) {
        UpdateJuice(picture);
        return;
    }
    juice_->texture = MaskLayers(layers);
}

// The juice picture fills the juice rectangle; the glass is narrower at its foot than at its rim,
// so the picture is cut to the inside of the glass: the alpha of the mask sprite where it lies
// over each texel. The mask's alpha per texel is worked out once.
std::pair<int, int> SmoothieView::JuiceResolution(std::pair<int, int> fallback) const {
    if (!juiceMask_) return fallback;
    const Engine::Vec2 size = juice_->Object().Size();
    return {std::max(1, static_cast<int>(std::lround(std::fabs(size.x) * JUICE_TEXELS_PER_UNIT))),
            std::max(1, static_cast<int>(std::lround(std::fabs(size.y) * JUICE_TEXELS_PER_UNIT)))};
}

namespace {

// What the mask's alpha over the juice texels is worked out from. The glass of every level has the
// same, so the alpha of the last glass is kept for the next one.
struct MaskSource {
    std::weak_ptr<const Engine::Texture> texture;
    std::uint64_t version = 0;
    Engine::Rect spriteRect, areaRect, maskRect;
    Engine::Affine toCanvas, toMask;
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

struct MaskAlphaCache {
    MaskSource source;
    std::vector<std::uint8_t> alpha;
};

MaskAlphaCache& LastMaskAlpha() {
    static MaskAlphaCache cache;
    return cache;
}

}  // namespace

void SmoothieView::PrepareMask() {
    if (maskedJuice_) return;
    const Engine::GameObject& area = juice_->Object();
    const auto [w, h] = JuiceResolution({1, 1});
    maskedJuice_ = std::make_shared<Engine::Texture>(w, h);
    maskedJuice_->filterMode = Engine::FilterMode::Bilinear;
    maskedJuice_->wrapMode = Engine::WrapMode::Clamp;
    maskAlpha_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const Engine::Sprite* sprite = juiceMask_->sprite.get();
    const Engine::Texture* maskTexture = sprite ? sprite->texture.get() : nullptr;
    if (!maskTexture) return;
    const Engine::GameObject& maskObject = juiceMask_->Object();
    const Engine::Rect areaRect = area.LocalRect();
    const Engine::Rect maskRect = maskObject.LocalRect();
    const Engine::Affine toCanvas = area.WorldMatrix();
    const Engine::Affine toMask = maskObject.WorldMatrix().Inverse();
    MaskSource source{
        sprite->texture, maskTexture->Version(), sprite->rect, areaRect, maskRect, toCanvas, toMask, w, h};
    MaskAlphaCache& cache = LastMaskAlpha();
    if (cache.source == source) {
        maskAlpha_ = cache.alpha;
        return;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Texel centre in the juice rectangle, then in the mask's rectangle (0..1).
            const Engine::Vec2 local{
                areaRect.x + (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * areaRect.w,
                areaRect.y + (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * areaRect.h};
            const Engine::Vec2 m = toMask.Apply(toCanvas.Apply(local));
            const float u = (m.x - maskRect.x) / maskRect.w;
            const float v = (m.y - maskRect.y) / maskRect.h;
            if (u < 0.f || u >= 1.f || v < 0.f || v >= 1.f) continue;
            const int px = static_cast<int>(sprite->rect.x + u * sprite->rect.w);
            const int py = static_cast<int>(sprite->rect.y + v * sprite->rect.h);
            if (px < 0 || py < 0 || px >= maskTexture->Width() || py >= maskTexture->Height()) continue;
            maskAlpha_[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                maskTexture->GetPixel32(px, py).a;
        }
    }
    // Read after the pixels: a texture opened from a file may have been decoded just now.
    source.version = maskTexture->Version();
    cache.source = std::move(source);
    cache.alpha = maskAlpha_;
}

namespace {

// Picture alpha times mask alpha over 255, rounded to nearest: the product over 255 never falls
// on a half, so this equals rounding the float product.
std::uint8_t Scaled(unsigned a, unsigned m) {
    return static_cast<std::uint8_t>((a * m + 127u) / 255u);
}

}  // namespace

Engine::TexturePtr SmoothieView::MaskJuice(const Engine::Texture& source) {
    PrepareMask();
    // Whatever was there is painted over: the next layers are masked in full.
    maskedRows_.clear();
    const int w = maskedJuice_->Width(), h = maskedJuice_->Height();
    const int sw = source.Width(), sh = source.Height();
    const std::vector<Engine::Color32>& from = source.Pixels();
    std::vector<Engine::Color32>& to = maskedJuice_->Pixels();
    if (sw == w && sh == h) {
        // The picture was painted at the mask's resolution: texel for texel.
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        for (size_t i = 0; i < count; ++i) {
            Engine::Color32 c = from[i];
            c.a = Scaled(c.a, maskAlpha_[i]);
            to[i] = c;
        }
        maskedJuice_->Apply();
        return maskedJuice_;
    }
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) columns[static_cast<size_t>(x)] = std::min(sw - 1, x * sw / w);
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(std::min(sh - 1, y * sh / h)) * static_cast<size_t>(sw);
        const size_t out = static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            Engine::Color32 c = from[row + static_cast<size_t>(columns[static_cast<size_t>(x)])];
            c.a = Scaled(c.a, maskAlpha_[out + static_cast<size_t>(x)]);
            to[out + static_cast<size_t>(x)] = c;
        }
    }
    maskedJuice_->Apply();
    return maskedJuice_;
}

// The layers' picture at the mask's resolution is one colour per row, so only the rows whose
// colour changed are masked again (a drop moves the surface by a row or two).
Engine::TexturePtr SmoothieView::MaskLayers(const std::vector<Data::GoalConfig>& layers) {
    PrepareMask();
    const int w = maskedJuice_->Width(), h = maskedJuice_->Height();
    Data::ViewExtensions::RowColors(layers, h, layerRows_);
    const bool known = maskedVersion_ == maskedJuice_->Version() && maskedRows_.size() == layerRows_.size() &&
                       maskedPattern_ == juicePattern_;
    std::vector<Engine::Color32>& to = maskedJuice_->Pixels();
    bool changed = false;
    for (int y = 0; y < h; ++y) {
        const auto r = static_cast<size_t>(y);
        const Engine::Color32 c = layerRows_[r];
        if (known && maskedRows_[r] == c) continue;
        const size_t out = r * static_cast<size_t>(w);
        if (juicePattern_ && c.a > 0) {
            MaskPatternedRow(layers, c, y, to.data() + out);
            changed = true;
            continue;
        }
        // Opaque and clear rows are the common ones: their scaled alpha is the mask's, or none.
        Engine::Color32 texel = c;
        if (c.a == 255) {
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                texel.a = maskAlpha_[out + x];
                to[out + x] = texel;
            }
        } else if (c.a == 0) {
            std::fill(to.begin() + static_cast<std::ptrdiff_t>(out),
                      to.begin() + static_cast<std::ptrdiff_t>(out) + w, c);
        } else {
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                texel.a = Scaled(c.a, maskAlpha_[out + x]);
                to[out + x] = texel;
            }
        }
        changed = true;
    }
    maskedRows_ = layerRows_;
    maskedPattern_ = juicePattern_;
    if (changed) maskedJuice_->Apply();
    maskedVersion_ = maskedJuice_->Version();
    return maskedJuice_;
}

// A row of juice with the pattern of the ingredient whose colour it has (the juice colours of a
// catalogue differ, so the colour names the layer).
void SmoothieView::MaskPatternedRow(const std::vector<Data::GoalConfig>& layers, Engine::Color32 c, int y,
                                    Engine::Color32* to) const {
    const int w = maskedJuice_->Width();
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(w);
    std::optional<Data::IngredientType> type;
    for (const Data::GoalConfig& layer : layers)
        if (layer.Ingredient() && layer.Ingredient()->IngredientImage().JuiceColor().ToColor32() == c) {
            type = layer.Ingredient()->IngredientType();
            break;
        }
    const Engine::Color32 marked = Data::JuicePattern::Marked(c);
    for (int x = 0; x < w; ++x) {
        Engine::Color32 texel = type && Data::JuicePattern::Marks(*type, x, y) ? marked : c;
        texel.a = Scaled(c.a, maskAlpha_[first + static_cast<size_t>(x)]);
        to[x] = texel;
    }
}

void SmoothieView::UpdateDestroyerPosition(float progress) {
    colliderDestroyer_->UpdatePosition(progress);
}

void SmoothieView::ShowFillCue(bool shown) {
    if (fillCue_ && fillCue_->ActiveSelf() != shown) fillCue_->SetActive(shown);
}

void SmoothieView::EnableOverflow() {
    waterSpawner_->EnableOverflow();
}

}  // namespace DefaultNamespace
