/*
 * Draws the falling juice as a stream and adds splashes where drops land. Each LateUpdate matches
 * the active drops to pooled tails, stretches every tail towards the next drop, the spout or the
 * drop's own path, and then moves the splashes. Splashes start in OnLanded, which the surface's
 * OnSwallowed signal calls. Both pools grow when no entry is free and reuse finished entries, so
 * looks are hidden rather than destroyed.
 */
#include "blending/JuiceStream.h"

#include <algorithm>
#include <cmath>

#include "blending/WaterSpawner.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

namespace {

constexpr float RAD_TO_DEG = 57.2957795f;

// Puts a plain rounded image over the segment from `a` to `b`: `width` across, the ends round.
void PlaceCapsule(Engine::GameObject& look, Engine::Vec2 a, Engine::Vec2 b, float width) {
    const Engine::Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    look.SetWorldPosition((a + b) * 0.5f);
    // The round ends reach half a width past each point: a length of 30 and a width of 10 give a
    // height of 40, and a length of 0 gives a 10 by 10 dot.
    look.rect.sizeDelta = {width, std::max(width, length + width)};
    // The rectangle's length runs along its local y.
    look.rect.rotation = length > 0.f ? std::atan2(-d.x, d.y) * RAD_TO_DEG : 0.f;
    if (auto* image = look.GetComponent<Engine::Image>()) image->cornerRadius = width * 0.5f;
}

}  // namespace

// Must run before Awake, which connects to the surface only if it is already set.
void JuiceStream::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    drops_ = &reader.RequiredObject(fields, "_drops");
    spawner_ = &reader.Ref<WaterSpawner::WaterSpawner>(fields, "_spawner");
    maxGap_ = reader.Get<float>(fields, "_maxGap", maxGap_);
    surface_ = &reader.Ref<ColliderDestroyer>(fields, "_surface");
    tailTemplate_ = &reader.RequiredObject(fields, "_tailTemplate");
    splashTemplate_ = &reader.RequiredObject(fields, "_splashTemplate");
    tailSeconds_ = reader.Get<float>(fields, "_tailSeconds", tailSeconds_);
    tailWidth_ = reader.Get<float>(fields, "_tailWidth", tailWidth_);
    splashCount_ = reader.Get<int>(fields, "_splashCount", splashCount_);
    splashSeconds_ = reader.Get<float>(fields, "_splashSeconds", splashSeconds_);
    if (fields.contains("_splashSpeed"))
        splashSpeed_ = reader.RangeValue(fields.at("_splashSpeed"), "_splashSpeed");
    splashGravity_ = reader.Get<float>(fields, "_splashGravity", splashGravity_);
    if (fields.contains("_splashSize"))
        splashSize_ = reader.RangeValue(fields.at("_splashSize"), "_splashSize");
}

void JuiceStream::Awake() {
    if (surface_) surface_->OnSwallowed.Connect(this, &JuiceStream::OnLanded);
}

void JuiceStream::OnDestroy() {
    // Undoes the connection made in Awake, so the surface stops calling this component once it is
    // gone.
    if (surface_) surface_->OnSwallowed.Disconnect(this, &JuiceStream::OnLanded);
}

float JuiceStream::Uniform(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(random_);
}

size_t JuiceStream::VisibleTails() const {
    return static_cast<size_t>(std::count_if(tails_.begin(), tails_.end(),
                                             [](const Tail& t) { return t.drop && t.look->ActiveSelf(); }));
}

size_t JuiceStream::VisibleSplashes() const {
    // The reverse of the test OnLanded uses to find a free entry, so an entry is either counted
    // here or open for reuse.
    return static_cast<size_t>(
        std::count_if(splashes_.begin(), splashes_.end(), [](const Splash& s) { return s.age < s.life; }));
}

void JuiceStream::LateUpdate() {
    const float dt = GetRuntime().Time().DeltaTime();
    UpdateTails(dt);
    UpdateSplashes(dt);
}

// Finds the tail that belongs to a drop by its address, or else takes a free entry, or else adds
// one. The caller finishes with the returned reference before its next call, which may add to
// tails_.
JuiceStream::Tail& JuiceStream::TailFor(const Engine::GameObject& drop) {
    for (Tail& tail : tails_)
        if (tail.drop == &drop) return tail;
    auto free = std::find_if(tails_.begin(), tails_.end(), [](const Tail& t) { return !t.drop; });
    if (free == tails_.end()) {
        Tail tail;
        tail.look = &GetScene().Instantiate(*tailTemplate_, Object());
        tails_.push_back(tail);
        // Adding to the pool invalidates the old iterator, so it is taken again.
        free = tails_.end() - 1;
    }
    free->drop = &drop;
    // Equal start and last points make the first step zero, so a new drop that joins nothing is
    // drawn as a dot.
    free->start = free->last = drop.WorldPosition();
    free->seen = false;
    // A reused tail starts where its new drop is, not where the last one ended.
    free->look->SetActive(false);
    free->look->JumpTo();
    return *free;
}

void JuiceStream::UpdateTails(float dt) {
    // Marks are cleared here and set for each live drop below; whatever is still unmarked at the
    // end has lost its drop.
    for (Tail& tail : tails_) tail.seen = false;
    // The drops in the air, oldest first (the order they were spawned in).
    live_.clear();
    if (drops_) {
        for (const auto& child : drops_->Children()) {
            const Engine::GameObject& drop = *child;
            // Children that are destroyed or inactive are left out, so their tails are released in
            // this same pass.
            if (drop.IsDestroyed() || !drop.ActiveSelf()) continue;
            if (drop.GetComponent<Engine::Image>()) live_.push_back(&drop);
        }
    }
    const bool pouring = spawner_ && spawner_->IsSpawning();
    const Engine::Vec2 spout = spawner_ ? spawner_->Object().WorldPosition() : Engine::Vec2{};
    for (size_t i = 0; i < live_.size(); ++i) {
        const Engine::GameObject& drop = *live_[i];
        const Engine::Color color = drop.GetComponent<Engine::Image>()->color;
        Tail& tail = TailFor(drop);
        tail.seen = true;
        const Engine::Vec2 now = drop.WorldPosition();
        const Engine::Vec2 step = now - tail.last;
        tail.last = now;
        const Engine::Vec2 size = drop.Size();
        // The smaller side sets the width, and the absolute values keep a negative size from
        // giving a negative width.
        float width = std::min(std::fabs(size.x), std::fabs(size.y)) * tailWidth_;
        // Joined to the drop that left after it, when that one follows close above; the newest
        // drop of a running stream hangs from the spout.
        Engine::Vec2 to = now;
        bool joined = false;
        if (i + 1 < live_.size()) {
            const Engine::GameObject& next = *live_[i + 1];
            const Engine::Vec2 there = next.WorldPosition();
            const Engine::Vec2 gap = there - now;
            // Drops join only if the later one is higher, within maxGap_ and of exactly the same
            // colour, so a change of juice leaves a break in the stream.
            if (gap.y > 0.f && std::sqrt(gap.x * gap.x + gap.y * gap.y) <= maxGap_ &&
                next.GetComponent<Engine::Image>()->color == color) {
                const Engine::Vec2 nextSize = next.Size();
                // The link takes the narrower of the two drops' widths, so it does not bulge past
                // the smaller one.
                width = std::min(width, std::min(std::fabs(nextSize.x), std::fabs(nextSize.y)) * tailWidth_);
                to = there;
                joined = true;
            }
        } else if (pouring) {
            // Reached only by the last drop in the list; once pouring stops, it falls through to
            // the tail of a lone drop.
            const Engine::Vec2 gap = spout - now;
            if (gap.y > 0.f && std::sqrt(gap.x * gap.x + gap.y * gap.y) <= maxGap_) {
                to = spout;
                joined = true;
            }
        }
        if (!joined) {
            // Alone: a tail back along the way the drop came, as far as it goes in the tail's
            // time, never above the point it fell from (a drop at rest: a round dot under it).
            const float moved = std::sqrt(step.x * step.x + step.y * step.y);
            // Steps under half a unit count as rest, which also keeps the division by moved below
            // away from zero.
            if (dt > 0.f && moved >= 0.5f) {
                const Engine::Vec2 fromStart = now - tail.start;
                const float travelled = std::sqrt(fromStart.x * fromStart.x + fromStart.y * fromStart.y);
                // Speed times tail time gives the length, capped by the distance from the start.
                // With a step of 10 in 0.02 s and a tail time of 0.1 s the length is 50; after a
                // fall of 30 it is cut to 30, so the step is scaled by 3.
                to = now - step * (std::min(moved / dt * tailSeconds_, travelled) / moved);
            }
        }
        PlaceCapsule(*tail.look, to, now, width);
        if (auto* image = tail.look->GetComponent<Engine::Image>()) image->color = color;
        tail.look->SetActive(true);
    }
    for (Tail& tail : tails_) {
        if (tail.seen || !tail.drop) continue;
        // Clearing the pointer frees the entry for TailFor; its look stays in the pool, hidden.
        tail.drop = nullptr;
        tail.look->SetActive(false);
    }
}

// Runs once for each swallowed drop and starts splashCount_ splashes in that drop's colour; a
// count of zero starts none.
void JuiceStream::OnLanded(Engine::Vec2 where, Engine::Color color) {
    for (int i = 0; i < splashCount_; ++i) {
        auto slot =
            std::find_if(splashes_.begin(), splashes_.end(), [](const Splash& s) { return s.age >= s.life; });
        if (slot == splashes_.end()) {
            Splash splash;
            splash.look = &GetScene().Instantiate(*splashTemplate_, Object());
            splashes_.push_back(splash);
            slot = splashes_.end() - 1;
        }
        // Up and out, in a fan above the surface.
        const float angle = Uniform(0.35f, 2.79f);
        const float speed = Uniform(splashSpeed_.min, splashSpeed_.max);
        slot->position = where + Engine::Vec2{Uniform(-8.f, 8.f), 0.f};
        // The angle lies between about 20 and 160 degrees, so its sine is positive and a positive
        // speed sends the splash upwards at first.
        slot->velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        slot->age = 0.f;
        // Lives differ so that the splashes of one drop do not all vanish together: 0.5 s gives
        // 0.35 to 0.5 s.
        slot->life = splashSeconds_ * Uniform(0.7f, 1.f);
        slot->size = Uniform(splashSize_.min, splashSize_.max);
        slot->color = color;
        // Stays hidden until UpdateSplashes has given it a place, size and colour, so a reused
        // look does not flash at its old spot.
        slot->look->SetActive(false);
        slot->look->JumpTo();
    }
}

void JuiceStream::UpdateSplashes(float dt) {
    for (Splash& s : splashes_) {
        if (s.age >= s.life) {
            if (s.look->ActiveSelf()) s.look->SetActive(false);
            continue;
        }
        s.age += dt;
        // Gravity changes the speed before the move, so the new speed already counts in this
        // frame.
        s.velocity.y -= splashGravity_ * dt;
        s.position = s.position + s.velocity * dt;
        // Tested again after ageing, because left would be zero or negative below.
        if (s.age >= s.life) {
            s.look->SetActive(false);
            continue;
        }
        const float left = 1.f - s.age / s.life;
        // Shrinks from full size towards 45 percent: at half its life a splash of size 10 is 7.25
        // across.
        const float size = s.size * (0.45f + 0.55f * left);
        s.look->SetWorldPosition(s.position);
        s.look->rect.sizeDelta = {size, size};
        if (auto* image = s.look->GetComponent<Engine::Image>()) {
            image->cornerRadius = size * 0.5f;
            image->color = s.color;
            // Computed from the stored colour each frame, so the fade does not build on itself.
            // Alpha stays full until left drops below 0.625; at half life it is 0.8 of the
            // original.
            image->color.a = s.color.a * std::min(1.f, left * 1.6f);
        }
        s.look->SetActive(true);
    }
}

}  // namespace DefaultNamespace
