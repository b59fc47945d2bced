#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Animation clips and a state machine, described in data:
// {
//   "parameters": {"show": "bool", "hide": "trigger"},
//   "default": "Idle",
//   "states": {"Idle": {"clip": {...}}, "Shown": {"clip": {...}}},
//   "transitions": [{"from": "Idle" | "*", "to": "Shown", "when": {"show": true} | "trigger": "hide"}]
// }
// A clip: {"duration": s, "loop": false, "tracks": {"scale": [[t, v], ...], "alpha": [...],
//          "x": [...], "y": [...], "rotation": [...]}, "events": [{"time": s, "method": "OnShown"}]}
// Tracks animate the object relative to the pose it had when the animator awoke; "alpha" tints
// every image and text below the object. An event at a clip's end fires when the clip ends.
class CanvasGroup;

class Animator : public Component {
  public:
    struct Key {
        float time;
        float value;
    };
    struct Clip {
        float duration = 0.f;
        bool loop = false;
        std::map<std::string, std::vector<Key>> tracks;
        std::vector<std::pair<float, std::string>> events;
    };
    struct Transition {
        std::string from;  // "*" = any state
        std::string to;
        std::string trigger;                // fires when this trigger is set
        std::map<std::string, bool> bools;  // or when all these flags hold
    };
    struct Controller {
        std::map<std::string, std::string> parameters;  // name -> "bool" | "trigger"
        std::string defaultState;
        std::map<std::string, Clip> states;
        std::vector<Transition> transitions;
    };

    void SetController(Controller controller);
    // A controller shared read-only with other animators (one parsed file, many animators).
    void SetController(std::shared_ptr<const Controller> controller);
    const Controller& GetController() const { return *controller_; }
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    const std::string& CurrentState() const { return state_; }
    float StateTime() const { return stateTime_; }
    // Advance the state machine and the clip by `seconds` at once (also while inactive).
    void AdvanceBy(float seconds);

    void Awake() override;
    // Re-enabling an animator that was switched off restarts it in its default state with fresh
    // parameters, so a window shown again plays its entry animation again.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;
    std::unique_ptr<Component> Clone() const override;

    // Throws std::runtime_error naming the offending entry.
    static Controller ParseController(const nlohmann::ordered_json& j);

  private:
    void Step(float dt);
    bool TryTransition();
    void Enter(const std::string& state);
    void ApplyPose();
    void ResetParameters();
    void CapturePose();
    static float Sample(const std::vector<Key>& keys, float t);
    // The clip of state_ and its tracks, looked up again whenever the state or the controller
    // changes (and in a copy, whose controller is its own).
    enum class Track { Alpha, Scale, X, Y, Rotation, Other };
    void ResolveClip();
    const Clip* CurrentClip() {
        if (resolvedFor_ != this) ResolveClip();
        return clip_;
    }

    static const std::shared_ptr<const Controller>& NoController();
    std::shared_ptr<const Controller> controller_ = NoController();  // never null
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    std::string state_;
    float stateTime_ = 0.f;
    bool poseCaptured_ = false;
    Vec2 basePosition_;
    Vec2 baseScale_{1.f, 1.f};
    float baseRotation_ = 0.f;
    bool wasDisabled_ = false;
    bool eventsFromStart_ = true;  // events at time 0 of a freshly entered state still fire
    const Animator* resolvedFor_ = nullptr;
    const Clip* clip_ = nullptr;
    std::vector<std::pair<Track, const std::vector<Key>*>> tracks_;
    CanvasGroup* group_ = nullptr;  // the alpha track's group, once found or added
    // No transition can fire until the state, a trigger or a flag changes.
    bool transitionsQuiet_ = false;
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
