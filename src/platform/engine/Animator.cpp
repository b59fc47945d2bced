/*
 * Plays animation clips described in data on a game object, through a small state machine.
 * ParseController turns JSON into a controller and SetController enters its default state. Step
 * then takes at most one transition, moves the time, writes the sampled tracks to the object and
 * last hands the passed events to its components. clip_ and tracks_ point into the controller that
 * controller_ keeps alive, so ResolveClip must run whenever the state or the controller changes.
 */
#include "platform/engine/Animator.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/engine/Assets.h"
#include "platform/engine/Components.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace Engine {

namespace {

// ResolveClip maps the same names to Track values; a name added only here would parse but end up
// as Track::Other, which ApplyPose ignores.
const std::set<std::string>& TrackNames() {
    static const std::set<std::string> names{"alpha", "scale", "x", "y", "rotation"};
    return names;
}

float Number(const nlohmann::ordered_json& j, const std::string& what) {
    if (!j.is_number()) throw std::runtime_error(what + " must be a number");
    return j.get<float>();
}

// The duration is not derived from the keys: a clip that leaves it out has 0, so its time stays at
// 0 and each track shows its value there.
Animator::Clip ParseClip(const nlohmann::ordered_json& j, const std::string& where) {
    if (!j.is_object()) throw std::runtime_error(where + " must be an object");
    Animator::Clip clip;
    if (j.contains("duration")) clip.duration = Number(j.at("duration"), where + ".duration");
    if (clip.duration < 0.f) throw std::runtime_error(where + ".duration must not be negative");
    if (j.contains("loop")) {
        if (!j.at("loop").is_boolean()) throw std::runtime_error(where + ".loop must be true or false");
        clip.loop = j.at("loop").get<bool>();
    }
    if (j.contains("tracks")) {
        const auto& tracks = j.at("tracks");
        if (!tracks.is_object()) throw std::runtime_error(where + ".tracks must be an object");
        for (const auto& [name, keys] : tracks.items()) {
            const std::string w = where + ".tracks." + name;
            if (!TrackNames().count(name)) throw std::runtime_error(w + ": unknown track");
            if (!keys.is_array() || keys.empty())
                throw std::runtime_error(w + " must be a non-empty list of [time, value]");
            std::vector<Animator::Key> list;
            for (const auto& k : keys) {
                if (!k.is_array() || k.size() != 2)
                    throw std::runtime_error(w + " must hold [time, value] pairs");
                list.push_back({Number(k[0], w), Number(k[1], w)});
            }
            // Sample needs ascending times. The stable sort keeps keys of equal time in written
            // order, so [0.5, 1], [0.5, 2] jumps from 1 to 2 at 0.5.
            std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.time < b.time; });
            clip.tracks[name] = std::move(list);
        }
    }
    if (j.contains("events")) {
        const auto& events = j.at("events");
        if (!events.is_array()) throw std::runtime_error(where + ".events must be a list");
        for (const auto& e : events) {
            if (!e.is_object() || !e.contains("method") || !e.at("method").is_string())
                throw std::runtime_error(where + ".events: each event needs a \"method\"");
            const float t = e.contains("time") ? Number(e.at("time"), where + ".events.time") : 0.f;
            clip.events.emplace_back(t, e.at("method").get<std::string>());
        }
    }
    return clip;
}

}  // namespace

// Parameters and states are read first, because the default and the transitions are checked
// against them. The first bad entry throws, so a half-read controller is never returned.
Animator::Controller Animator::ParseController(const nlohmann::ordered_json& j) {
    if (!j.is_object()) throw std::runtime_error("controller must be an object");
    Controller c;
    if (j.contains("parameters")) {
        const auto& params = j.at("parameters");
        if (!params.is_object()) throw std::runtime_error("parameters must be an object");
        for (const auto& [name, type] : params.items()) {
            if (!type.is_string() || (type != "bool" && type != "trigger"))
                throw std::runtime_error("parameters." + name + " must be \"bool\" or \"trigger\"");
            c.parameters[name] = type.get<std::string>();
        }
    }
    if (!j.contains("states") || !j.at("states").is_object() || j.at("states").empty())
        throw std::runtime_error("states must be an object with at least one state");
    // c.states sorts by name, so the first state in the file has to be noted here: with Shown
    // listed before Idle and no default given, Shown is the default.
    std::string first;
    for (const auto& [name, state] : j.at("states").items()) {
        if (first.empty()) first = name;
        if (!state.is_object()) throw std::runtime_error("states." + name + " must be an object");
        c.states[name] =
            state.contains("clip") ? ParseClip(state.at("clip"), "states." + name + ".clip") : Clip{};
    }
    if (j.contains("default")) {
        if (!j.at("default").is_string()) throw std::runtime_error("default must be a state name");
        c.defaultState = j.at("default").get<std::string>();
        if (!c.states.count(c.defaultState))
            throw std::runtime_error("default state '" + c.defaultState + "' does not exist");
    } else {
        c.defaultState = first;
    }
    if (j.contains("transitions")) {
        const auto& list = j.at("transitions");
        if (!list.is_array()) throw std::runtime_error("transitions must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& t = list[i];
            const std::string w = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object()) throw std::runtime_error(w + " must be an object");
            Transition tr;
            if (!t.contains("to") || !t.at("to").is_string()) throw std::runtime_error(w + " needs \"to\"");
            tr.to = t.at("to").get<std::string>();
            tr.from = t.contains("from") && t.at("from").is_string() ? t.at("from").get<std::string>() : "*";
            if (!c.states.count(tr.to))
                throw std::runtime_error(w + ": state '" + tr.to + "' does not exist");
            if (tr.from != "*" && !c.states.count(tr.from))
                throw std::runtime_error(w + ": state '" + tr.from + "' does not exist");
            if (t.contains("trigger")) {
                if (!t.at("trigger").is_string()) throw std::runtime_error(w + ".trigger must be a name");
                tr.trigger = t.at("trigger").get<std::string>();
                // An undeclared or wrongly typed parameter is refused here; otherwise a misspelled
                // trigger would leave a transition that silently never fires.
                auto p = c.parameters.find(tr.trigger);
                if (p == c.parameters.end() || p->second != "trigger")
                    throw std::runtime_error(w + ": trigger '" + tr.trigger + "' is not a trigger parameter");
            }
            if (t.contains("when")) {
                if (!t.at("when").is_object()) throw std::runtime_error(w + ".when must be an object");
                for (const auto& [name, v] : t.at("when").items()) {
                    if (!v.is_boolean())
                        throw std::runtime_error(w + ".when." + name + " must be true or false");
                    auto p = c.parameters.find(name);
                    if (p == c.parameters.end() || p->second != "bool")
                        throw std::runtime_error(w + ": '" + name + "' is not a bool parameter");
                    tr.bools[name] = v.get<bool>();
                }
            }
            if (tr.trigger.empty() && tr.bools.empty())
                throw std::runtime_error(w + " needs a \"trigger\" or \"when\"");
            c.transitions.push_back(std::move(tr));
        }
    }
    return c;
}

void Animator::ResetParameters() {
    transitionsQuiet_ = false;
    bools_.clear();
    triggers_.clear();
    for (const auto& [name, type] : controller_->parameters)
        if (type == "bool") bools_[name] = false;
}

const std::shared_ptr<const Animator::Controller>& Animator::NoController() {
    static const auto none = std::make_shared<const Controller>();
    return none;
}

void Animator::SetController(Controller controller) {
    SetController(std::make_shared<const Controller>(std::move(controller)));
}

void Animator::SetController(std::shared_ptr<const Controller> controller) {
    controller_ = controller ? std::move(controller) : NoController();
    ResetParameters();
    state_.clear();
    // clip_ and tracks_ still point into the previous controller. Looking up the now empty state
    // name clears them, which matters when the new controller has no states and Enter is not
    // called.
    ResolveClip();
    if (controller_->states.count(controller_->defaultState))
        Enter(controller_->defaultState);
    else if (!controller_->states.empty())
        Enter(controller_->states.begin()->first);
    // Shows the new state's pose at once. Before the pose is captured this is left to Awake.
    if (poseCaptured_) ApplyPose();
}

// The trigger stays pending until a transition uses it, ResetTrigger clears it or the parameters
// are reset. The setters clear transitionsQuiet_, without which TryTransition would not look
// again.
void Animator::SetTrigger(const std::string& name) {
    transitionsQuiet_ = false;
    triggers_[name] = true;
}
void Animator::ResetTrigger(const std::string& name) {
    transitionsQuiet_ = false;
    triggers_[name] = false;
}
void Animator::SetBool(const std::string& name, bool value) {
    transitionsQuiet_ = false;
    bools_[name] = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// Restarts the time even when the state is the current one. Events at time 0 wait for the next
// Step, which eventsFromStart_ tells to include them.
void Animator::Enter(const std::string& state) {
    state_ = state;
    stateTime_ = 0.f;
    eventsFromStart_ = true;
    ResolveClip();
}

// Translates the track names once per state, so ApplyPose compares no strings. A state that is not
// found gives a null clip and no tracks.
void Animator::ResolveClip() {
    resolvedFor_ = this;
    transitionsQuiet_ = false;
    auto it = controller_->states.find(state_);
    clip_ = it == controller_->states.end() ? nullptr : &it->second;
    tracks_.clear();
    if (!clip_) return;
    for (const auto& [track, keys] : clip_->tracks) {
        Track kind = Track::Other;
        if (track == "alpha")
            kind = Track::Alpha;
        else if (track == "scale")
            kind = Track::Scale;
        else if (track == "x")
            kind = Track::X;
        else if (track == "y")
            kind = Track::Y;
        else if (track == "rotation")
            kind = Track::Rotation;
        tracks_.emplace_back(kind, &keys);
    }
}

// The first fitting transition in list order wins. If it has both a trigger and flags, the trigger
// must be set and all flags must match.
bool Animator::TryTransition() {
    // The outcome depends on the state, the triggers and the flags only: after finding nothing,
    // nothing is found again until one of them changes.
    if (transitionsQuiet_ && resolvedFor_ == this) return false;
    for (const auto& tr : controller_->transitions) {
        if (tr.from == "*") {
            // Without this skip, a flag that stays true would restart the state at every step. A
            // transition naming the same state in from and to does restart it.
            if (tr.to == state_) continue;
        } else if (tr.from != state_) {
            continue;
        }
        if (!controller_->states.count(tr.to)) continue;
        if (tr.trigger.empty() && tr.bools.empty()) continue;
        if (!tr.trigger.empty()) {
            auto it = triggers_.find(tr.trigger);
            if (it == triggers_.end() || !it->second) continue;
        }
        bool holds = true;
        for (const auto& [name, value] : tr.bools)
            if (GetBool(name) != value) holds = false;
        if (!holds) continue;
        // Only the transition taken uses up the trigger; one that fails on its flags leaves it
        // pending.
        if (!tr.trigger.empty()) triggers_[tr.trigger] = false;
        Enter(tr.to);
        return true;
    }
    transitionsQuiet_ = true;
    return false;
}

// Holds the end values outside the keys and interpolates linearly between them. With keys [0, 0]
// and [0.5, 1], t = 0.25 gives 0 + (1 - 0) * (0.25 / 0.5) = 0.5.
float Animator::Sample(const std::vector<Key>& keys, float t) {
    if (keys.empty()) return 0.f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        if (t > b.time) continue;
        const Key& a = keys[i - 1];
        const float span = b.time - a.time;
        if (span <= 0.f) return b.value;
        return a.value + (b.value - a.value) * ((t - a.time) / span);
    }
    return keys.back().value;
}

void Animator::CapturePose() {
    basePosition_ = Rect().anchoredPosition;
    baseScale_ = Rect().scale;
    baseRotation_ = Rect().rotation;
    poseCaptured_ = true;
}

// x and y add to the captured position (base x 100 and sample -20 give 80), while alpha, scale and
// rotation replace the value. A property without a track keeps what an earlier state left in it.
void Animator::ApplyPose() {
    if (!poseCaptured_) return;
    if (!CurrentClip()) return;
    auto& r = Rect();
    for (const auto& [track, keys] : tracks_) {
        const float v = Sample(*keys, stateTime_);
        switch (track) {
            case Track::Alpha:
                // Components leave only with their object, so the group found stays this one's.
                if (!group_) group_ = Object().GetComponent<CanvasGroup>();
                if (!group_) group_ = &Object().AddComponent<CanvasGroup>();
                group_->alpha = v;
                break;
            case Track::Scale:
                r.scale = {v, v};
                break;
            case Track::X:
                r.anchoredPosition.x = basePosition_.x + v;
                break;
            case Track::Y:
                r.anchoredPosition.y = basePosition_.y + v;
                break;
            case Track::Rotation:
                r.rotation = v;
                break;
            case Track::Other:
                break;
        }
    }
}

// The transition comes before the time moves, so the whole dt counts for the new state. Events go
// out last, when the time and pose are up to date, so a handler may change the state.
void Animator::Step(float dt) {
    if (controller_->states.empty()) return;
    if (!CurrentClip()) Enter(controller_->defaultState);
    if (!CurrentClip()) return;
    // At most one transition per step, as a state machine layer takes one per frame.
    TryTransition();
    const Clip& clip = *CurrentClip();
    std::vector<std::string> fired;
    // Takes events after from and up to to. An event exactly at from was reported by the previous
    // step, so it counts just for a fresh state or a new lap.
    auto collect = [&](float from, float to, bool includeFrom) {
        for (const auto& [time, method] : clip.events)
            if ((includeFrom ? time >= from : time > from) && time <= to) fired.push_back(method);
    };
    const bool fromStart = eventsFromStart_;
    eventsFromStart_ = false;
    if (dt < 0.f) dt = 0.f;
    // A looping clip of zero duration must take the other branch, as the while loop would never
    // end.
    if (clip.loop && clip.duration > 0.f) {
        float from = stateTime_;
        bool includeFrom = fromStart;
        float t = stateTime_ + dt;
        // One round per finished lap. With duration 1, stateTime_ 0.9 and dt 0.3, t is 1.2: events
        // in (0.9, 1] are collected, t drops to 0.2, and the call after the loop takes [0, 0.2].
        while (t >= clip.duration) {
            collect(from, clip.duration, includeFrom);
            t -= clip.duration;
            from = 0.f;
            includeFrom = true;
        }
        collect(from, t, includeFrom);
        stateTime_ = t;
    } else {
        // The time stops at the duration, so an event there fires once; later steps collect an
        // empty range.
        const float t = std::min(stateTime_ + dt, clip.duration);
        collect(stateTime_, t, fromStart);
        stateTime_ = t;
    }
    ApplyPose();
    if (fired.empty()) return;
    // Handlers may add components, so the list is copied before the calls.
    std::vector<Component*> receivers;
    for (const auto& c : Object().Components()) receivers.push_back(c.get());
    for (const auto& method : fired)
        for (auto* c : receivers) c->OnAnimationEvent(method);
}

void Animator::AdvanceBy(float seconds) {
    if (!poseCaptured_) CapturePose();
    Step(seconds);
}

// A state already entered, by SetController or in the source of a clone, is kept.
void Animator::Awake() {
    CapturePose();
    if (state_.empty() && !controller_->states.empty()) Enter(controller_->defaultState);
    ApplyPose();
}

// The first enabling is no restart: parameters set before it stay.
void Animator::OnEnable() {
    if (!wasDisabled_) return;
    wasDisabled_ = false;
    ResetParameters();
    if (controller_->states.count(controller_->defaultState)) Enter(controller_->defaultState);
    ApplyPose();
}

void Animator::OnDisable() {
    wasDisabled_ = true;
}

void Animator::Update() {
    Step(GetRuntime().Time().DeltaTime());
}

// An inline controller wins over controllerFile. With neither field, the animator keeps what it
// has.
void Animator::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    if (const auto* v = SceneReader::Field(f, "controller")) {
        try {
            SetController(ParseController(*v));
        } catch (const std::exception& e) {
            reader.Fail("controller", e.what());
        }
    } else if (SceneReader::Field(f, "controllerFile")) {
        const auto path = reader.Get<std::string>(f, "controllerFile", "");
        std::shared_ptr<const Controller> controller;
        try {
            // Parsed once per file: the game scene's animators are read again at every reload.
            controller = reader.GetAssets().Parsed<Controller>(reader.GetAssets().Path(path), [&] {
                const auto j = reader.GetAssets().LoadJsonShared(path);
                try {
                    return std::make_shared<const Controller>(ParseController(*j));
                } catch (const AssetError&) {
                    throw;
                } catch (const std::exception& e) {
                    // ParseController names just the entry, so the file's path is put in front.
                    throw std::runtime_error(path + ": " + e.what());
                }
            });
        } catch (const AssetError& e) {
            reader.Fail("controllerFile", e.what());
        } catch (const std::exception& e) {
            reader.Fail("controllerFile", e.what());
        }
        SetController(std::move(controller));
    }
}

// The copy shares the controller and keeps the source's state, time and parameters. group_ must be
// cleared because it belongs to the source's object, and ResolveClip renews resolvedFor_, which
// still holds the source's address.
std::unique_ptr<Component> Animator::Clone() const {
    auto copy = std::make_unique<Animator>(*this);
    copy->poseCaptured_ = false;  // the copy takes its base pose when it awakes
    copy->wasDisabled_ = false;
    copy->group_ = nullptr;
    copy->ResolveClip();
    return copy;
}

}  // namespace Engine
