#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace Engine {

// A picture: a sprite or a raw texture, tinted by a colour; with no sprite and no texture it is a
// plain coloured rectangle. A filled image shows only part of itself (the progress bar).
class Image : public Cloneable<Image> {
  public:
    static constexpr ComponentKind KIND = ComponentKind::Image;
    using KindClass = Image;
    Image() : Cloneable(KIND) {}
    enum class FillMethod { None, Horizontal, Vertical, Radial };

    SpritePtr sprite;
    TexturePtr texture;  // drawn instead of the sprite when set
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.f;
    bool preserveAspect = false;
    bool raycastTarget = true;
    float cornerRadius = 0.f;  // rounded corners of plain rectangles, in canvas units

    // Resize the object to the picture's pixel size.
    void SetNativeSize();
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;
};

// A text label drawn with the game font.
class Text : public Cloneable<Text> {
  public:
    static constexpr ComponentKind KIND = ComponentKind::Text;
    using KindClass = Text;
    Text() : Cloneable(KIND) {}
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 48.f;
    Color color = Color::White();
    Align align = Align::Center;
    bool bold = false;
    // Drawn on one line, made smaller when needed so that it fits its rectangle (texts from
    // outside the game, such as a promoted app's name).
    bool fit = false;
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;
};

// A tappable element; a click is raised when a press that began on it ends on it.
class Button : public Cloneable<Button> {
  public:
    bool interactable = true;
    Signal<> onClick;
    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const PointerEvent&) override;
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;
    std::unique_ptr<Component> Clone() const override;
};

// Bursts of small coloured particles that fly out, fall and fade. With a sprite each particle is
// that picture tinted by its colour; without one it is a coloured square.
class ParticleEffect : public Cloneable<ParticleEffect> {
  public:
    static constexpr ComponentKind KIND = ComponentKind::ParticleEffect;
    using KindClass = ParticleEffect;
    ParticleEffect() : Cloneable(KIND) {}
    struct Particle {
        Vec2 position;  // canvas
        Vec2 velocity;
        float life = 0.f;
        float maxLife = 1.f;
        float size = 12.f;
        Color color;  // its alpha fades from startAlpha to 0 over the particle's life
        float startAlpha = 1.f;
    };
    int burstCount = 24;
    float speed = 600.f;
    float lifetime = 0.9f;
    float size = 14.f;
    float gravity = -900.f;
    std::vector<Color> colors{Color::White()};
    SpritePtr sprite;
    bool playOnAwake = false;

    void Play();
    void Stop() { particles_.clear(); }
    bool IsPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }

    void Awake() override;
    void OnEnable() override;  // plays when playOnAwake is set
    void Update() override;
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;

  private:
    std::vector<Particle> particles_;
};

// The hit-test switch of a subtree: while this component is disabled, nothing on its object or
// below it takes pointer hits (the pointer reaches whatever lies underneath).
class HitTestGroup : public Cloneable<HitTestGroup> {
  public:
    static constexpr ComponentKind KIND = ComponentKind::HitTestGroup;
    using KindClass = HitTestGroup;
    HitTestGroup() : Cloneable(KIND) {}
};

// Alpha multiplier for the subtree (set by animators' "alpha" track).
class CanvasGroup : public Cloneable<CanvasGroup> {
  public:
    static constexpr ComponentKind KIND = ComponentKind::CanvasGroup;
    using KindClass = CanvasGroup;
    CanvasGroup() : Cloneable(KIND) {}
    float alpha = 1.f;
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;
};

}  // namespace Engine
