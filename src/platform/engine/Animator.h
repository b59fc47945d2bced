#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"

namespace Engine {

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

}  // namespace Engine
