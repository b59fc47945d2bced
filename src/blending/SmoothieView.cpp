/*
 * Runs the glass on screen: it turns pointer presses into events, animates the ingredient, starts
 * and stops the drops and paints the juice. The mediator answers a press by starting the shake,
 * the spawner and the mash, and a release by ending them. Juice pictures go through a mask that is
 * prepared on first use and prepares the surface look with it, so shade and strip stay hidden
 * until then. Mask, shade and strip share one grid of texel rows counted from the bottom of the
 * juice rectangle.
 */
#include "blending/SmoothieView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "data/CollectionExtensions.h"
#include "data/JuicePattern.h"
#include "data/ViewExtensions.h"
#include "platform/engine/Log.h"
#include "platform/engine/PictureMask.h"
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
    // Without a mask the juice is drawn uncut and the look is never prepared, so a shade or
    // surface named in the scene stays inactive after Awake.
    juiceMask_ = fields.contains("_juiceMask") ? &reader.Ref<Engine::Image>(fields, "_juiceMask") : nullptr;
    juiceShade_ =
        fields.contains("_juiceShade") ? &reader.Ref<Engine::Image>(fields, "_juiceShade") : nullptr;
    juiceSurface_ =
        fields.contains("_juiceSurface") ? &reader.Ref<Engine::Image>(fields, "_juiceSurface") : nullptr;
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
    // Taken before any shake has moved the ingredient; UpdateIngredient brings it back to this
    // point.
    homePosition_ = ingredient_->WorldPosition();
    // An image without a picture draws a plain rectangle: an empty glass shows a clear texture.
    if (!juice_->texture && !juice_->sprite) juice_->texture = Data::ViewExtensions::Create(1, 1);
    // Lost drops are reported whether or not a press is running: drops outlive the press.
    waterSpawner_->OnDropLost.Connect(this, &SmoothieView::HandleDropLost);
    colliderDestroyer_->OnSwallowed.Connect(this, &SmoothieView::HandleSwallowed);
    // The light on the juice shows once there is juice.
    if (juiceShade_) juiceShade_->Object().SetActive(false);
    if (juiceSurface_) juiceSurface_->Object().SetActive(false);
}

void SmoothieView::Update() {
    // Step advances the surface by the frame's time; when it returns false, the strip keeps its
    // last picture and place.
    if (!look_.Prepared() || !look_.Step(GetRuntime().Time().DeltaTime())) return;
    look_.PaintStrip();
    PlaceStrip();
}

void SmoothieView::OnDestroy() {
    if (colliderDestroyer_) colliderDestroyer_->OnSwallowed.Disconnect(this, &SmoothieView::HandleSwallowed);
    if (waterSpawner_) {
        waterSpawner_->OnDropLost.Disconnect(this, &SmoothieView::HandleDropLost);
        // The object can go in the middle of a press, before StopJuice has removed this handler.
        waterSpawner_->OnSpawned.Disconnect(this, &SmoothieView::HandleSpawned);
    }
}

// ---- Pointer ----

void SmoothieView::OnPointerDown(const Engine::PointerEvent&) {
    // A second pointer landing while one is held is ignored, so OnClick fires once until a
    // release.
    if (pointerDown_) return;
    pointerDown_ = true;
    OnClick();
}

void SmoothieView::OnPointerUp(const Engine::PointerEvent&) {
    // Any release ends the press and fires OnUp, even with another pointer still down or with no
    // press recorded.
    pointerDown_ = false;
    OnUp();
}

// ---- Ingredient ----

void SmoothieView::UpdateIngredient(const Engine::TexturePtr& texture) {
    ingredientImage_->Object().SetActive(true);
    ingredientImage_->texture = texture;
    ingredientImage_->SetNativeSize();
    // The last shake may have left the ingredient off its place.
    ingredient_->SetWorldPosition(homePosition_);
}

void SmoothieView::MashIngredient(const std::vector<Engine::TexturePtr>& frames, float delay) {
    if (frames.empty()) return;
    // Must be cleared before the routine starts: left true by the previous release, it would let
    // the second half play without waiting for this one.
    isRecovering_ = false;
    // The old handle is overwritten, so a running animation has to be stopped first, as the
    // mediator does on a click; otherwise two routines would write to the same image.
    ingredientAnimation_ = StartRoutine(AnimationIngredientsRoutine(frames, delay));
}

void SmoothieView::StopAnimateIngredient() {
    if (ingredientAnimation_) StopRoutine(ingredientAnimation_);
}

bool SmoothieView::IsMashing() const {
    return ingredientAnimation_ && GetRuntime().Routines().IsRunning(ingredientAnimation_);
}

// The frames are taken by value because the routine goes on long after the call that started it
// has returned.
Engine::Routine SmoothieView::AnimationIngredientsRoutine(std::vector<Engine::TexturePtr> frames,
                                                          float delay) {
    auto parts = Data::CollectionExtensions::Split(frames, 2);
    // The first part plays while the glass is held, the second after release; the rest is unused.
    if (!parts.empty()) co_await SetTextures(parts[0], delay);
    // A named awaiter: g++ 12 destroys a temporary one holding a std::function twice.
    Engine::WaitUntil untilReleased{[this] { return isRecovering_; }};
    // A press released early does not cut the first part short: the flag is read only after that
    // part has played, and then the second follows at once.
    co_await untilReleased;
    // Release plays at twice the speed: a delay of 0.1 becomes 0.05 a frame.
    if (parts.size() > 1) co_await SetTextures(parts[1], delay * 0.5f);
}

Engine::Routine SmoothieView::SetTextures(std::vector<Engine::TexturePtr> frames, float delay) {
    for (const auto& frame : frames) {
        ingredientImage_->texture = frame;
        // The wait follows every frame, the last one too, so four frames at 0.05 hold the routine
        // for about 0.2 seconds.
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
    // Offsets are added to this fixed point and not to the previous position, so the ingredient
    // jitters around one spot instead of wandering off during a run.
    const Engine::Vec2 base = ingredient_->WorldPosition();
    // Has no end of its own; it runs until StopShacking stops the routine.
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
        // The height of the layer's top measured from the glass bottom, not the layer's own
        // thickness.
        const float p = goal.Persent();
        Engine::GameObject& copy = GetScene().Instantiate(markPrefab_->Object(), *marksContainer_);
        // Position and size are both interpolated between the two guide objects, because the glass
        // widens upwards. With guides at y 0 and 400 and widths 200 and 300, a share of 0.25 puts
        // the mark at y 100 with width 225.
        copy.rect.anchoredPosition = b + (t - b) * p;
        copy.rect.sizeDelta = sb + (st - sb) * p;
        copy.SetActive(true);
        // The label drops the fraction: with a capacity of 500, a share of 0.333 would read 166.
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
    // The first entry with this id places the decoration; an id without an entry leaves it where
    // it already is.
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
    // Keeps a repeated call before StopJuice from adding a second handler, so HandleSpawned runs
    // once per drop. The mediator compares spawned with vanished drops, and a double count would
    // keep the two from meeting.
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
    // Spawning stops before the handler is removed, so that no drop leaves unreported.
    waterSpawner_->StopSpawn();
    waterSpawner_->OnSpawned.Disconnect(this, &SmoothieView::HandleSpawned);
    juiceAttached_ = false;
}

void SmoothieView::UpdateJuice(const Engine::TexturePtr& texture) {
    // A null texture is handed on as it is, and the surface then stays where it was.
    juice_->texture = juiceMask_ && texture ? JuiceMask().Mask(*texture) : texture;
    if (juiceMask_ && texture) ShowPaintedSurface(*juice_->texture);
}

void SmoothieView::UpdateJuice(const std::vector<Data::GoalConfig>& layers,
                               const Engine::TexturePtr& picture) {
    // No layers paint the engine's white picture, which is masked as any other picture.
    if (!juiceMask_ || layers.empty()) {
        UpdateJuice(picture);
        return;
    }
    // The layers' picture at the mask's resolution is one colour per row.
    Engine::PictureMask& mask = JuiceMask();
    // The row colours are kept in a member because ShowLayersSurface reads them again to find the
    // top of the juice.
    Data::ViewExtensions::RowColors(layers, mask.Height(), layerRows_);
    if (!juicePattern_) {
        juice_->texture = mask.MaskRows(layerRows_);
        ShowLayersSurface();
        return;
    }
    // The colour aid's pattern: every row that is not clear carries its layer's marks.
    juice_->texture = mask.MaskRows(
        layerRows_,
        [&layers](int y, Engine::Color32 c, Engine::Color32* row, int width) {
            // `layers` is only borrowed here, so the callback must not be kept beyond this call.
            PatternedRow(layers, c, y, row, width);
        },
        PATTERNED);
    ShowLayersSurface();
}

// Walks down from the top past clear rows, turning the highest coloured row into a row count. With
// 200 rows of which the lowest 50 are coloured, it passes on 50 and the colour of row 49; an empty
// glass gives 0 and a clear colour.
void SmoothieView::ShowLayersSurface() {
    int rows = static_cast<int>(layerRows_.size());
    while (rows > 0 && layerRows_[static_cast<size_t>(rows - 1)].a == 0) --rows;
    ShowSurface(rows, rows > 0 ? layerRows_[static_cast<size_t>(rows - 1)] : Engine::Color32{0, 0, 0, 0});
}

// For a finished picture there are no row colours to read, so the middle column is searched from
// the top down. The mask cuts the picture at the sides, where the glass narrows, and the middle is
// the column least touched by that.
void SmoothieView::ShowPaintedSurface(const Engine::Texture& masked) {
    const int w = masked.Width(), h = masked.Height();
    const std::vector<Engine::Color32>& pixels = masked.Pixels();
    for (int y = h - 1; y >= 0; --y) {
        const Engine::Color32 c =
            pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)];
        if (c.a == 0) continue;
        // The index becomes a count, so row 49 means 50 rows. Alpha is set to full because the
        // mask may have thinned this texel, and the surface needs the juice's own colour.
        ShowSurface(y + 1, {c.r, c.g, c.b, 255});
        return;
    }
    ShowSurface(0, {0, 0, 0, 0});
}

void SmoothieView::ShowSurface(int rows, Engine::Color32 top) {
    // The look is prepared only when the scene has a mask and at least a shade or a surface image.
    if (!look_.Prepared()) return;
    look_.SetSurface(rows, top);
    const auto h = static_cast<float>(JuiceResolution({1, 1}).second);
    if (juiceShade_) {
        // The shade is cut off level with the juice: 50 rows of 200 fill a quarter of it.
        juiceShade_->fillAmount = static_cast<float>(rows) / h;
        juiceShade_->Object().SetActive(rows > 0);
    }
    // Painted after SetSurface so that the strip takes the new height and colour now, without
    // waiting for the next Update.
    look_.PaintStrip();
    PlaceStrip();
}

void SmoothieView::PlaceStrip() {
    if (!juiceSurface_) return;
    Engine::GameObject& strip = juiceSurface_->Object();
    strip.SetActive(look_.SurfaceRows() > 0);
    // Canvas units per texel row. With 2 units a row, the surface at row 50 and a STRIP_BELOW of
    // 4, the strip's lower edge would lie at 92.
    const float texel = juice_->Object().Size().y / static_cast<float>(JuiceResolution({1, 1}).second);
    // Stretched across the parent's width and measured from its lower edge, so the parent must
    // share the juice rectangle's width and foot.
    strip.rect.anchorMin = {0.f, 0.f};
    strip.rect.anchorMax = {1.f, 0.f};
    strip.rect.pivot = {0.5f, 0.f};
    strip.rect.sizeDelta = {0.f, texel * static_cast<float>(JuiceLook::STRIP_HEIGHT)};
    strip.rect.anchoredPosition = {0.f,
                                   texel * static_cast<float>(look_.SurfaceRows() - JuiceLook::STRIP_BELOW)};
}

// The juice picture fills the juice rectangle; the glass is narrower at its foot than at its rim,
// so the picture is cut to the inside of the glass: the alpha of the mask sprite where it lies
// over each texel.
std::pair<int, int> SmoothieView::JuiceResolution(std::pair<int, int> fallback) const {
    if (!juiceMask_) return fallback;
    const Engine::Vec2 size = juice_->Object().Size();
    // At 0.5 texels per unit, a rectangle 400 high would get 200 rows. The lower bound of 1 keeps
    // a rectangle without size from giving an empty mask or a division by zero in the row
    // arithmetic.
    return {std::max(1, static_cast<int>(std::lround(std::fabs(size.x) * JUICE_TEXELS_PER_UNIT))),
            std::max(1, static_cast<int>(std::lround(std::fabs(size.y) * JUICE_TEXELS_PER_UNIT)))};
}

Engine::PictureMask& SmoothieView::JuiceMask() {
    // Prepared once, at the size the juice rectangle has now. That size must then stay fixed,
    // since the surface code works out the row count afresh from the rectangle. Callers check
    // juiceMask_ first, as it is dereferenced here.
    if (!juiceMasking_.Prepared()) {
        const auto [w, h] = JuiceResolution({1, 1});
        juiceMasking_.Prepare(GetRuntime().GetAssets(), juice_->Object(), *juiceMask_, w, h);
        if (juiceShade_ || juiceSurface_) {
            // Needs the mask's alpha, so it can only follow the masking's own preparation.
            look_.Prepare(juiceMasking_.Alpha(), w, h);
            if (juiceShade_) {
                juiceShade_->texture = look_.Shade();
                juiceShade_->fillMethod = Engine::Image::FillMethod::Vertical;
                juiceShade_->fillAmount = 0.f;
            }
            if (juiceSurface_) juiceSurface_->texture = look_.Strip();
        }
    }
    return juiceMasking_;
}

// A row of juice with the pattern of the ingredient whose colour it has (the juice colours of a
// catalogue differ, so the colour names the layer).
void SmoothieView::PatternedRow(const std::vector<Data::GoalConfig>& layers, Engine::Color32 c, int y,
                                Engine::Color32* row, int width) {
    // Stays empty when no layer has exactly this colour; the row is then filled plainly with it.
    std::optional<Data::IngredientType> type;
    for (const Data::GoalConfig& layer : layers)
        if (layer.Ingredient() && layer.Ingredient()->IngredientImage().JuiceColor().ToColor32() == c) {
            type = layer.Ingredient()->IngredientType();
            break;
        }
    const Engine::Color32 marked = Data::JuicePattern::Marked(c);
    for (int x = 0; x < width; ++x) row[x] = type && Data::JuicePattern::Marks(*type, x, y) ? marked : c;
}

void SmoothieView::UpdateDestroyerPosition(float progress) {
    colliderDestroyer_->UpdatePosition(progress);
}

void SmoothieView::ShowFillCue(bool shown) {
    // The mediator asks for the cue again with each matching drop above the goal's top, so a cue
    // already in the wanted state is left alone.
    if (fillCue_ && fillCue_->ActiveSelf() != shown) fillCue_->SetActive(shown);
}

void SmoothieView::EnableOverflow() {
    waterSpawner_->EnableOverflow();
}

}  // namespace DefaultNamespace
