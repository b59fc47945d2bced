/*
 * Emits coloured drops from a movable spawn point at an accelerating pace and reports drops that
 * expire or leave their region. A running routine creates each drop from an inactive template,
 * places and sizes it, lifts it clear of its neighbours, gives it a lifetime component and only
 * then activates it. That component later destroys the drop and signals the spawner, which passes
 * the loss on to its own listeners. Scene fields must be loaded and the home position captured
 * before the spawn point is moved or spawning starts.
 */
#include "blending/WaterSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "data/ViewExtensions.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::WaterSpawner {

// ---- DropLifetime ----

void DropLifetime::Update() {
    // Keeps the loss to one report per drop, even if another update arrives after Destroy.
    if (lost_) return;
    age_ += GetRuntime().Time().DeltaTime();
    // A limit of zero or less turns ageing off, just as a null region turns off the bounds test
    // below.
    const bool tooOld = maxSeconds > 0.f && age_ > maxSeconds;
    const bool outside = region && !region->ContainsWorldPoint(Object().WorldPosition());
    if (!tooOld && !outside) return;
    lost_ = true;
    GetScene().Destroy(Object());
    OnLost();
}

// ---- WaterSpawner ----

void WaterSpawner::Awake() {
    rectTransform_ = &Rect();
    // Remembered before UpdatePosition can move the spawner, since it is the fallback for
    // ingredients without an entry.
    homePosition_ = rectTransform_->anchoredPosition;
}

void WaterSpawner::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    dropPrefab_ = &reader.RequiredObject(fields, "_dropPrefab");
    if (!dropPrefab_->GetComponent<Engine::Image>())
        reader.Fail("_dropPrefab", "the drop template needs an Image");
    if (fields.contains("_xOffset")) xOffset_ = reader.RangeValue(fields.at("_xOffset"), "_xOffset");
    leftOverflow_ = &reader.RequiredObject(fields, "_leftOverflow");
    rightOverflow_ = &reader.RequiredObject(fields, "_rightOverflow");
    spawnerPositions_.clear();
    if (fields.contains("_spawnerPositions")) {
        const auto& list = fields.at("_spawnerPositions");
        if (!list.is_array()) reader.Fail("_spawnerPositions", "must be a list");
        for (const auto& entry : list) {
            if (!entry.is_object() || !entry.contains("IngredientType") || !entry.contains("Position"))
                reader.Fail("_spawnerPositions", "each entry needs \"IngredientType\" and \"Position\"");
            const auto& typeValue = entry.at("IngredientType");
            std::optional<Data::IngredientType> type;
            // The ingredient may be given by name or by integer; any other JSON type leaves the
            // optional empty and is reported as unknown.
            if (typeValue.is_string())
                type = Data::IngredientFromName(typeValue.get<std::string>());
            else if (typeValue.is_number_integer())
                type = Data::IngredientFromInt(typeValue.get<std::int64_t>());
            if (!type) reader.Fail("_spawnerPositions", "unknown ingredient " + typeValue.dump());
            spawnerPositions_.push_back({*type, &reader.Object(entry.at("Position"), "_spawnerPositions")});
        }
    }
    isOverflow_ = reader.Get<bool>(fields, "_isOverflow", false);
    // The current value doubles as the default, so a missing field leaves the lifetime as it was.
    dropLifetime_ = reader.Get<float>(fields, "_dropLifetime", dropLifetime_);
    dropRegion_ = reader.OptionalObject(fields, "_dropRegion");
    dropParent_ = reader.OptionalObject(fields, "_dropParent");
}

Engine::GameObject& WaterSpawner::DropParent() const {
    return dropParent_ ? *dropParent_ : Object();
}

void WaterSpawner::StartSpawn(float dropSpawnDelay, float speedIncreaseDelay, Engine::FloatRange size,
                              Engine::Color dropColor, std::function<bool()> allDropDestroyed) {
    currentSpawner_ = StartRoutine(
        SpawnRoutine(dropSpawnDelay, speedIncreaseDelay, size, dropColor, std::move(allDropDestroyed)));
}

// Ends the stream only; drops already spawned keep falling and can still be reported lost.
void WaterSpawner::StopSpawn() {
    if (currentSpawner_) StopRoutine(currentSpawner_);
}

// Also true while the routine is still waiting for the old drops and has produced none of its own.
bool WaterSpawner::IsSpawning() const {
    return currentSpawner_ && GetRuntime().Routines().IsRunning(currentSpawner_);
}

// The first matching entry wins, so later duplicates have no effect.
void WaterSpawner::UpdatePosition(Data::IngredientType ingredientType) {
    for (const auto& entry : spawnerPositions_) {
        if (entry.IngredientType != ingredientType) continue;
        rectTransform_->anchoredPosition = entry.Position->rect.anchoredPosition;
        return;
    }
    rectTransform_->anchoredPosition = homePosition_;
}

Engine::Routine WaterSpawner::SpawnRoutine(float dropSpawnDelay, float speedIncreaseDelay,
                                           Engine::FloatRange size, Engine::Color dropColor,
                                           std::function<bool()> allDropDestroyed) {
    float delay = dropSpawnDelay;
    const auto& time = GetRuntime().Time();
    // The deadline is set before the wait below, so time spent waiting for old drops counts
    // towards the first speed-up.
    double nextSpeedUp = time.RealtimeSinceStartup() + speedIncreaseDelay;
    // A named awaiter: g++ 12 destroys a temporary one holding a std::function twice.
    Engine::WaitUntil untilAllDropsGone{allDropDestroyed};
    co_await untilAllDropsGone;
    for (;;) {
        if (delay > 0.f) {
            // The delay also sets the burst size, rounded up: 0.4 gives one drop per pass, 2.5
            // gives three.
            for (int i = 0; static_cast<float>(i) < delay; ++i) SpawnDrop(size, dropColor);
        }
        // At most one halving per pass. The deadline advances by a fixed step rather than from the
        // current time, so a late pass is caught up on the following ones.
        if (time.RealtimeSinceStartup() > nextSpeedUp) {
            delay /= 2.f;
            nextSpeedUp += speedIncreaseDelay;
        }
        co_await Engine::WaitRealSeconds{delay};
    }
}

void WaterSpawner::SpawnDrop(Engine::FloatRange size, Engine::Color dropColor) {
    Engine::GameObject& drop = GetScene().Instantiate(*dropPrefab_, Object());
    if (auto* image = drop.GetComponent<Engine::Image>()) image->color = dropColor;
    if (isOverflow_) {
        const Engine::GameObject* point = Engine::Random::Value() > 0.5f ? leftOverflow_ : rightOverflow_;
        drop.rect.anchoredPosition = point->rect.anchoredPosition;
    } else {
        // The drop is the spawner's child, so the spawner's own place is already in its position.
        Data::ViewExtensions::SetXAnchored(
            drop, dropPrefab_->rect.anchoredPosition.x + Engine::Random::Range(xOffset_.min, xOffset_.max));
    }
    // One factor for both sides keeps the drop's proportions: 20 by 20 with 1.5 becomes 30 by 30.
    const float factor = Engine::Random::Range(size.min, size.max);
    drop.rect.sizeDelta = drop.rect.sizeDelta * factor;
    // Reparenting waits until the offset, which is relative to the spawner, has been applied. The
    // overlap test comes after it because it needs the final size and place.
    if (dropParent_) drop.SetParent(*dropParent_, true);
    ClearOfOtherDrops(drop);

    // The lifetime is configured and connected while the drop is still inactive, so its first
    // update already has its limits and a listener.
    auto& lifetime = drop.AddComponent<DropLifetime>();
    lifetime.maxSeconds = dropLifetime_;
    lifetime.region = dropRegion_;
    lifetime.OnLost.Connect(this, &WaterSpawner::OnLost);
    // The template waits inactive in the scene; the copy comes to life placed and sized.
    drop.SetActive(true);
    OnSpawned();
}

void WaterSpawner::ClearOfOtherDrops(Engine::GameObject& drop) const {
    auto radius = [](const Engine::GameObject& o) {
        // Size times scale, halved on the shorter side, treats the drop as a circle: 30 by 20 at
        // scale 1 gives radius 10. The absolute values cover mirrored scales.
        const Engine::Vec2 size = o.Size() * o.LossyScale();
        return std::min(std::fabs(size.x), std::fabs(size.y)) * 0.5f;
    };
    // A hair of room between the two, so the physics does not count them as touching.
    constexpr float GAP = 1.f;
    const float r = radius(drop);
    // Each pass lifts the drop above every drop that it overlaps; a lifted drop only moves away
    // from the drops below it, so a few passes do.
    constexpr int MAX_PASSES = 64;
    // Lifting over one drop can bring it into another already checked, so passes repeat until one
    // moves nothing. If the limit runs out, the drop stays where the last pass put it.
    for (int pass = 0; pass < MAX_PASSES; ++pass) {
        Engine::Vec2 p = drop.WorldPosition();
        bool moved = false;
        for (const auto& other : DropParent().Children()) {
            if (other.get() == &drop || other->IsDestroyed() || !other->ActiveSelf()) continue;
            // The container may hold other objects; only children with a lifetime component count
            // as drops.
            if (!other->GetComponent<DropLifetime>()) continue;
            const Engine::Vec2 q = other->WorldPosition();
            const float reach = r + radius(*other) + GAP;
            const float dx = p.x - q.x, dy = p.y - q.y;
            if (dx * dx + dy * dy >= reach * reach) continue;
            // Keeps x and raises y to where the circles just clear. With radii 10 and 10, reach is
            // 21; at dx 0 the drop lands 22 above the other, and the extra unit keeps rounding
            // from flagging the same pair again.
            p.y = q.y + std::sqrt(std::max(0.f, reach * reach - dx * dx)) + GAP;
            drop.SetWorldPosition(p);
            moved = true;
        }
        if (!moved) return;
    }
}

// Relays a single drop's loss, so listeners connect once to the spawner instead of to every drop.
void WaterSpawner::OnLost() {
    OnDropLost();
}

}  // namespace DefaultNamespace::WaterSpawner
