#include "platform/engine/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "platform/engine/Components.h"
#include "platform/engine/FrameWork.h"
#include "platform/engine/Log.h"
#include "platform/physics/Physics2D.h"
#include "platform/storage/PreferenceStore.h"

namespace Engine {
namespace {

// An image that is a raycast target counts even without a handler, so it covers what lies beneath
// it. Disabled components count for nothing.
bool TakesPointer(const GameObject& o) {
    for (auto& c : o.Components()) {
        if (!c->Enabled()) continue;
        if (c->HandlesPointer()) return true;
        if (auto* image = GameObject::As<Image>(c.get()); image && image->raycastTarget) return true;
    }
    return false;
}

bool HasPointerHandler(const GameObject& o) {
    for (auto& c : o.Components())
        if (c->Enabled() && c->HandlesPointer()) return true;
    return false;
}

bool HasGestureHandler(const GameObject& o) {
    for (auto& c : o.Components())
        if (c->Enabled() && c->HandlesGestures()) return true;
    return false;
}

// A switched-off hit-test group hides its whole subtree from the pointer.
bool HitsBlocked(const GameObject& o) {
    const auto* group = o.GetComponent<HitTestGroup>();
    return group && !group->Enabled();
}
// Visits parents before children and siblings in order, overwriting `top` at each match, so the
// last match is the one kept. Children are tried even when the point is outside their parent. A
// scene root has no parent and is never a hit itself.
void HitWalk(GameObject& o, Vec2 p, GameObject*& top) {
    if (!o.ActiveSelf() || o.IsDestroyed() || HitsBlocked(o)) return;
    if (o.Parent() && TakesPointer(o) && o.ContainsWorldPoint(p)) top = &o;
    for (auto& ch : o.Children()) HitWalk(*ch, p, top);
}

// Calls `fn` on every enabled pointer (or gesture) handler of `target`; failures are logged.
template <class F>
void ForHandlers(GameObject& target, F&& fn, bool gestures = false) {
    // The handlers are gathered first because a callback may change the object's component list,
    // which would break a loop running over it.
    std::vector<Component*> handlers;
    for (auto& c : target.Components())
        if (c->Enabled() && (gestures ? c->HandlesGestures() : c->HandlesPointer()))
            handlers.push_back(c.get());
    for (auto* c : handlers) {
        // A handler may destroy the object; the components live until the end of the frame.
        if (!c->Enabled()) continue;
        // Caught per handler, so one that fails does not keep the event from those after it.
        try {
            fn(*c);
        } catch (const std::exception& e) {
            Log::Error(target.Path() + ": pointer handler failed: " + e.what());
        }
    }
}

}  // namespace

Runtime::Runtime(Assets& assets, Storage::PreferenceStore& prefs, Storage::DataFolder& dataFolder)
    : assets_(assets), prefs_(prefs), dataFolder_(dataFolder) {
    // Build index -1 matches no entry of buildScenes_, whose indices start at 0.
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    persistent_->AwakeAll();
}

Runtime::~Runtime() {
    // Both scenes are torn down while the routine runner still exists, so their components can
    // still reach it. Routines left over after that are stopped last.
    active_.reset();
    persistent_.reset();
    routines_.StopEverything();
}

// An index outside the list gives an empty name, which LoadScene takes as not in the build.
std::string Runtime::SceneName(int buildIndex) const {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildScenes_.size()) return {};
    return buildScenes_[static_cast<size_t>(buildIndex)];
}

void Runtime::LoadScene(int buildIndex) {
    const std::string name = SceneName(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    LoadScene(name);
}

void Runtime::LoadScene(const std::string& name) {
    // Always at a frame's end: whoever asked may still be running inside the current scene.
    if (std::find(buildScenes_.begin(), buildScenes_.end(), name) == buildScenes_.end()) {
        Log::Error("Scene '" + name + "' is not in the build");
        return;
    }
    // There is one slot, so of several requests in a frame the last one wins.
    pendingScene_ = name;
    hasPending_ = true;
}

bool Runtime::LoadSceneNow(const std::string& name) {
    auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    if (it == buildScenes_.end()) {
        Log::Error("Scene '" + name + "' is not in the build");
        return false;
    }
    if (!factory_) {
        Log::Error("Scene '" + name + "' cannot be built: no scene factory");
        return false;
    }
    if (inFrame_) {
        // The scene being updated must not vanish under its own components: change at frame end.
        pendingScene_ = name;
        hasPending_ = true;
        return true;
    }
    // The old scene ends completely before the new one is built; the pictures it kept ready go
    // with it.
    active_.reset();
    prefetcher_.KeepReady({});
    const int index = static_cast<int>(it - buildScenes_.begin());
    // The scene's files are looked at once each, and its level start reads and saves the player's
    // state in one transaction of the store, committed before the next frame.
    const Assets::LoadScope files(assets_);
    const Storage::PreferenceStore::Batch saves(prefs_);
    try {
        auto scene = factory_(*this, name, index);
        if (!scene) {
            Log::Error("Scene '" + name + "' could not be loaded");
            return false;
        }
        active_ = std::move(scene);
        sceneStarted_ = false;
    } catch (const std::exception& e) {
        Log::Error("Scene '" + name + "' could not be loaded: " + e.what());
        return false;
    }
    ++sceneLoads_;
    return true;
}

void Runtime::PerformSceneChange() {
    const FrameWork::Timer timer(FrameWork::SceneLoad);
    hasPending_ = false;
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    // The old scene is gone; without the new one there is nothing left to run.
    if (!LoadSceneNow(name)) RequestQuit(2);
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    if (object.GetScene() == persistent_.get()) return;
    if (!object.Parent()) {
        Log::Error("A scene root cannot be kept across loads");
        return;
    }
    // Reparenting takes the object's whole subtree along, so resetting active_ no longer destroys
    // it.
    object.SetParent(persistent_->Root(), true);
}

void Runtime::QueuePointer(PointerAction action, Vec2 canvasPosition, int pointerId) {
    pointers_.push_back({action, canvasPosition, pointerId});
}

void Runtime::CancelPresses() {
    auto presses = std::move(presses_);
    presses_.clear();
    // Moves and ups still queued for these pointers find no press and go nowhere.
    for (const Press& p : presses) {
        if (p.target->IsDestroyed()) continue;
        const PointerEvent pe{p.id, {}};
        ForHandlers(*p.target, [&](Component& c) { c.OnPointerUp(pe); });
    }
}

void Runtime::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    if (stepHook_ && !stepHook_->PauseChange(paused)) return;
    applicationPaused_ = paused;
    ApplicationPause(paused);
}

std::vector<Scene*> Runtime::ScenesInDrawOrder() {
    std::vector<Scene*> scenes;
    // The persistent scene comes last, so in HitTest its objects win over those of the active
    // scene at the same point.
    if (active_) scenes.push_back(active_.get());
    scenes.push_back(persistent_.get());
    return scenes;
}

GameObject* Runtime::HitTest(Vec2 canvasPosition) {
    GameObject* top = nullptr;
    for (Scene* s : ScenesInDrawOrder()) HitWalk(s->Root(), canvasPosition, top);
    return top;
}

bool Runtime::PressHeldWithin(const GameObject& object) const {
    auto inside = [&](const GameObject* o) {
        for (; o; o = o->Parent())
            if (o == &object) return true;
        return false;
    };
    return std::any_of(presses_.begin(), presses_.end(),
                       [&](const Press& p) { return inside(p.target) || inside(p.gesture); });
}

// Climbs from the hit to the nearest object with an enabled handler, so pressing a picture inside
// a button reaches the button. The scene root is not considered, and null means nobody listens.
GameObject* Runtime::PointerTarget(GameObject* hit) const {
    for (GameObject* o = hit; o && o->Parent(); o = o->Parent())
        if (HasPointerHandler(*o)) return o;
    return nullptr;
}

GameObject* Runtime::GestureTarget(GameObject* hit) const {
    for (GameObject* o = hit; o && o->Parent(); o = o->Parent())
        if (HasGestureHandler(*o)) return o;
    return nullptr;
}

// Clears raw pointers in presses_ before they dangle. A press that still has its other receiver
// stays, so a gesture can go on after the pointer target has gone.
void Runtime::ObjectDestroyed(const GameObject& object) {
    for (auto& p : presses_) {
        if (p.target == &object) p.target = nullptr;
        if (p.gesture == &object) p.gesture = nullptr;
    }
    std::erase_if(presses_, [](const Press& p) { return !p.target && !p.gesture; });
}

void Runtime::DeliverPointers() {
    auto gesture = [](GameObject* o, const PointerEvent& pe, void (Component::*call)(const PointerEvent&)) {
        if (o && !o->IsDestroyed())
            ForHandlers(
                *o, [&](Component& c) { (c.*call)(pe); }, true);
    };
    auto endGesture = [](GameObject* o, const PointerEvent& pe) {
        bool taken = false;
        if (o && !o->IsDestroyed())
            ForHandlers(
                *o, [&](Component& c) { taken = c.OnGestureEnd(pe) || taken; }, true);
        return taken;
    };
    framePointers_.clear();
    while (!pointers_.empty()) {
        const PointerInput ev = pointers_.front();
        pointers_.pop_front();
        if (!screenHolder_) framePointers_.push_back({ev.action, ev.position, ev.id});
        const PointerEvent pe{ev.id, ev.position};
        auto it =
            std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == ev.id; });
        switch (ev.action) {
            case PointerAction::Down: {
                if (it != presses_.end()) presses_.erase(it);
                GameObject* hit = HitTest(ev.position);
                GameObject* target = PointerTarget(hit);
                GameObject* gestureTarget = GestureTarget(hit);
                if (!target && !gestureTarget) break;
                presses_.push_back({ev.id, target, gestureTarget});
                if (target) ForHandlers(*target, [&](Component& c) { c.OnPointerDown(pe); });
                gesture(gestureTarget, pe, &Component::OnGestureBegin);
                break;
            }
            case PointerAction::Move: {
                if (it == presses_.end()) break;
                GameObject* target = it->target;
                GameObject* gestureTarget = it->gesture;
                if (target && !target->IsDestroyed())
                    ForHandlers(*target, [&](Component& c) { c.OnPointerDrag(pe); });
                gesture(gestureTarget, pe, &Component::OnGestureMove);
                break;
            }
            case PointerAction::Up: {
                if (it == presses_.end()) break;
                GameObject* target = it->target;
                GameObject* gestureTarget = it->gesture;
                presses_.erase(it);
                if (target && !target->IsDestroyed())
                    ForHandlers(*target, [&](Component& c) { c.OnPointerUp(pe); });
                // The gesture ends before the click, so whoever tells a tap from a swipe has decided
                // by the time the click arrives.
                const bool taken = endGesture(gestureTarget, pe);
                // The handlers may have destroyed or deactivated the target.
                if (taken || !target || target->IsDestroyed() || !target->ActiveInHierarchy()) break;
                if (PointerTarget(HitTest(ev.position)) == target)
                    ForHandlers(*target, [&](Component& c) { c.OnPointerClick(pe); });
                break;
            }
        }
    }
}

std::vector<TexturePtr> Runtime::PrepareScene(const std::string& name) {
    if (!scenePictures_) return {};
    std::vector<TexturePtr> pictures;
    try {
        const Assets::LoadScope files(assets_);
        pictures = scenePictures_(name);
    } catch (const std::exception& e) {
        // The scene's own load reports what is wrong with its file.
        Log::Info(std::string("The pictures of scene '") + name + "' were not made ready: " + e.what());
        return {};
    }
    // Only pictures read from files are decoded ahead; one made in code is ready as it is.
    std::erase_if(pictures, [](const TexturePtr& p) { return !p || p->SourceFile().empty(); });
    prefetcher_.KeepPicturesReady(pictures);
    return pictures;
}

int Runtime::Frame(double realDelta) {
    const auto start = std::chrono::steady_clock::now();
    const int steps = RunSteps(realDelta);
    FrameWork::Current().Add(
        FrameWork::Steps,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), steps);
    return steps;
}

int Runtime::RunSteps(double realDelta) {
    if (realDelta > 0.0) pending_ += realDelta;
    // A frame that is a whole number of steps long must not lose one to rounding.
    constexpr double EPSILON = FIXED_STEP * 1e-6;
    int steps = 0;
    const int loads = sceneLoads_;
    while (pending_ + EPSILON >= FIXED_STEP && steps < MAX_STEPS_PER_FRAME && !quit_ &&
           sceneLoads_ == loads) {
        Tick(FIXED_STEP);
        pending_ -= FIXED_STEP;
        ++steps;
    }
    // A frame whose step built a new scene ends with that step; the next frame runs the steps of
    // the time left.
    if (sceneLoads_ == loads && pending_ + EPSILON >= FIXED_STEP) pending_ = std::fmod(pending_, FIXED_STEP);
    if (pending_ < 0.0) pending_ = 0.0;
    return steps;
}

float Runtime::StepShare() const {
    return static_cast<float>(std::clamp(pending_ / FIXED_STEP, 0.0, 1.0));
}

void Runtime::KeepStepStart() {
    ++steps_;
    // Only what can be drawn: an inactive branch is skipped (it is drawn where it is when it shows).
    std::vector<GameObject*>& stack = keepStack_;
    stack.clear();
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        if (!scene) continue;
        stack.push_back(&scene->Root());
        while (!stack.empty()) {
            GameObject* object = stack.back();
            stack.pop_back();
            if (!object->ActiveSelf() || object->IsDestroyed()) continue;
            object->KeepStepStart(steps_);
            for (const auto& child : object->Children()) stack.push_back(child.get());
        }
    }
}

void Runtime::Tick(double realDelta) {
    KeepStepStart();
    inFrame_ = true;
    prefetcher_.Deliver();
    time_.Advance(realDelta);
    if (stepHook_) stepHook_->BeforeStep(time_.FrameCount(), pointers_);
    mainThread_.Drain();
    DeliverPointers();
    if (active_ && active_->HasPhysics()) {
        try {
            active_->Physics().Simulate(time_.DeltaTime());
        } catch (const std::exception& e) {
            Log::Error(std::string("Physics step failed: ") + e.what());
        }
    }
    persistent_->RunStartAndUpdate();
    if (active_) active_->RunStartAndUpdate();
    sceneStarted_ = true;
    routines_.Tick();
    persistent_->RunLateUpdate();
    if (active_) active_->RunLateUpdate();
    persistent_->FlushDestroyed();
    if (active_) active_->FlushDestroyed();
    inFrame_ = false;
    if (hasPending_) PerformSceneChange();
    if (stepHook_) stepHook_->AfterStep(time_.FrameCount());
}

}  // namespace Engine
