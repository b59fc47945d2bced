/*
 * Fills components from their JSON fields and carries out what they do at run time: sizing a
 * picture, raising clicks, flying particles. The Load methods hand a member's present value to the
 * reader as the fallback, so an absent field keeps the default. Play adds particles to particles_,
 * Update moves, fades and drops them, and that list alone tells whether an effect is playing.
 */
#include "platform/engine/Components.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/engine/Assets.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace Engine {

// ---- Image ----

void Image::SetNativeSize() {
    Vec2 size;
    // The texture comes first because it is drawn instead of the sprite; with neither, the
    // rectangle stays as it was.
    if (texture)
        size = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    else if (sprite)
        size = {sprite->rect.w, sprite->rect.h};
    else
        return;
    auto& r = Rect();
    // The anchors collapse to one point so that sizeDelta is the whole size. Left stretched over a
    // parent 1000 wide, a 200 pixel picture would come out 1200 wide.
    r.anchorMax = r.anchorMin;
    r.sizeDelta = size;
}

void Image::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    // A null sprite counts as absent and leaves the member alone.
    if (const auto* v = SceneReader::Field(f, "sprite"); v && !v->is_null())
        sprite = reader.Sprite(*v, "sprite");
    if (const auto* v = SceneReader::Field(f, "texture"); v && !v->is_null()) {
        const auto path = reader.Get<std::string>(f, "texture", "");
        texture = reader.GetAssets().LoadTexture(path);
        if (!texture) reader.Fail("texture", "image '" + path + "' not found");
    }
    if (const auto* v = SceneReader::Field(f, "color")) color = reader.ColorValue(*v, "color");
    if (SceneReader::Field(f, "fillMethod")) {
        const auto m = reader.Get<std::string>(f, "fillMethod", "");
        // The names match exactly, upper and lower case included: "horizontal" is reported as
        // unknown.
        if (m == "None")
            fillMethod = FillMethod::None;
        else if (m == "Horizontal")
            fillMethod = FillMethod::Horizontal;
        else if (m == "Vertical")
            fillMethod = FillMethod::Vertical;
        else if (m == "Radial")
            fillMethod = FillMethod::Radial;
        else
            reader.Fail("fillMethod", "unknown fill method '" + m + "'");
    }
    fillAmount = reader.Get<float>(f, "fillAmount", fillAmount);
    raycastTarget = reader.Get<bool>(f, "raycastTarget", raycastTarget);
    preserveAspect = reader.Get<bool>(f, "preserveAspect", preserveAspect);
    cornerRadius = reader.Get<float>(f, "cornerRadius", cornerRadius);
}

// ---- Text ----

void Text::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    text = reader.Get<std::string>(f, "text", text);
    fontSize = reader.Get<float>(f, "fontSize", fontSize);
    if (const auto* v = SceneReader::Field(f, "color")) color = reader.ColorValue(*v, "color");
    if (SceneReader::Field(f, "align")) {
        const auto a = reader.Get<std::string>(f, "align", "");
        if (a == "Left")
            align = Align::Left;
        else if (a == "Center")
            align = Align::Center;
        else if (a == "Right")
            align = Align::Right;
        else
            reader.Fail("align", "unknown alignment '" + a + "'");
    }
    bold = reader.Get<bool>(f, "bold", bold);
    fit = reader.Get<bool>(f, "fit", fit);
}

// ---- Button ----

void Button::OnPointerClick(const PointerEvent&) {
    if (interactable && ActiveAndEnabled()) onClick();
}

void Button::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    interactable = reader.Get<bool>(f, "interactable", interactable);
}

// The copy keeps plain settings such as interactable and starts with no click handlers.
std::unique_ptr<Component> Button::Clone() const {
    auto copy = std::make_unique<Button>(*this);
    copy->onClick = Signal<>{};  // handlers belong to the original's listeners
    return copy;
}

// ---- CanvasGroup ----

void CanvasGroup::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    alpha = reader.Get<float>(f, "alpha", alpha);
}

// ---- ParticleEffect ----

void ParticleEffect::Play() {
    // The colour pick below indexes this list, so it needs at least one entry.
    if (colors.empty()) colors.push_back(Color::White());
    // Read once per burst: particles live in canvas space and do not follow the object if it moves
    // afterwards.
    const Vec2 origin = Object().WorldPosition();
    constexpr float twoPi = 6.28318530717958f;
    for (int i = 0; i < burstCount; ++i) {
        const float angle = Random::Range(0.f, twoPi);
        // Uneven speeds spread the burst into a disc instead of a ring: a speed of 600 gives 300
        // to 600.
        const float sp = speed * Random::Range(0.5f, 1.f);
        Particle p;
        p.position = origin;
        p.velocity = {std::cos(angle) * sp, std::sin(angle) * sp};
        // The floor keeps maxLife above zero, since Update divides by it; a lifetime of 0.9 gives
        // 0.63 to 0.9 seconds.
        p.maxLife = std::max(0.01f, lifetime * Random::Range(0.7f, 1.f));
        p.size = size * Random::Range(0.6f, 1.f);
        p.color = colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))];
        p.startAlpha = p.color.a;
        // Particles of an earlier burst stay, so bursts can overlap.
        particles_.push_back(p);
    }
}

void ParticleEffect::Awake() {}

void ParticleEffect::OnEnable() {
    // Runs at every enabling, so switching the component off and on again gives another burst.
    if (playOnAwake) Play();
}

void ParticleEffect::Update() {
    const float dt = GetRuntime().Time().DeltaTime();
    for (auto& p : particles_) {
        p.life += dt;
        // Velocity changes before position: with dt 0.1 and gravity -900, an upward 600 becomes
        // 510 and the particle rises 51.
        p.velocity.y += gravity * dt;
        p.position = p.position + p.velocity * dt;
        // Worked out from startAlpha, not from the last alpha, so the fade is linear: at 0.45 of
        // 0.9 seconds half of it is left.
        p.color.a = p.startAlpha * std::max(0.f, 1.f - p.life / p.maxLife);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.life >= p.maxLife; });
}

void ParticleEffect::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    burstCount = reader.Get<int>(f, "burstCount", burstCount);
    speed = reader.Get<float>(f, "speed", speed);
    lifetime = reader.Get<float>(f, "lifetime", lifetime);
    size = reader.Get<float>(f, "size", size);
    gravity = reader.Get<float>(f, "gravity", gravity);
    playOnAwake = reader.Get<bool>(f, "playOnAwake", playOnAwake);
    if (const auto* v = SceneReader::Field(f, "sprite"); v && !v->is_null())
        sprite = reader.Sprite(*v, "sprite");
    if (const auto* v = SceneReader::Field(f, "colors")) {
        const auto& list = *v;
        if (!list.is_array() || list.empty()) reader.Fail("colors", "must be a non-empty list of colours");
        // The listed colours replace the default white instead of joining it.
        colors.clear();
        for (const auto& c : list) colors.push_back(reader.ColorValue(c, "colors"));
    }
}

}  // namespace Engine
