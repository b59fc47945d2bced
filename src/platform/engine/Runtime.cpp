#include "platform/engine/Runtime.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Components.h"
#include "platform/engine/Log.h"
#include "platform/physics/Physics2D.h"

namespace Engine {
namespace {

bool TakesPointer(const GameObject& o) {
    for (auto& c : o.Components()) {
        if (!c->Enabled()) continue;
        if (c->HandlesPointer()) return true;
        if (auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget) return true;
    }
    return false;
}

bool HasPointerHandler(const GameObject& o) {
    for (auto& c : o.Components())
        if (c->Enabled() && c->HandlesPointer()) return true;
    return false;
}

void HitWalk(GameObject& o, Vec2 p, GameObject*& top) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    if (o.Parent() && TakesPointer(o) && o.ContainsWorldPoint(p)) top = &o;
    for (auto& ch : o.Children()) HitWalk(*ch, p, top);
}

// Calls `fn` on every enabled pointer handler of `target`; failures are logged.
template <class F>
void ForHandlers(GameObject& target, F&& fn) {
    std::vector<Component*> handlers;
    for (auto& c : target.Components())
        if (c->Enabled() && c->HandlesPointer()) handlers.push_back(c.get());
    for (auto* c : handlers) {
        // A handler may destroy the object; the components live until the end of the frame.
        if (!c->Enabled()) continue;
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
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    persistent_->AwakeAll();
}

Runtime::~Runtime() {
    active_.reset();
    persistent_.reset();
    routines_.StopEverything();
}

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
    // The old scene ends completely before the new one is built.
    active_.reset();
    const int index = static_cast<int>(it - buildScenes_.begin());
    try {
        auto scene = factory_(*this, name, index);
        if (!scene) {
            Log::Error("Scene '" + name + "' could not be loaded");
            return false;
        }
        active_ = std::move(scene);
    } catch (const std::exception& e) {
        Log::Error("Scene '" + name + "' could not be loaded: " + e.what());
        return false;
    }
    ++sceneLoads_;
    return true;
}

void Runtime::PerformSceneChange() {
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
    object.SetParent(persistent_->Root(), true);
}

void Runtime::QueuePointer(PointerAction action, Vec2 canvasPosition, int pointerId) {
    pointers_.push_back({action, canvasPosition, pointerId});
}

std::vector<Scene*> Runtime::ScenesInDrawOrder() {
    std::vector<Scene*> scenes;
    if (active_) scenes.push_back(active_.get());
    scenes.push_back(persistent_.get());
    return scenes;
}

GameObject* Runtime::HitTest(Vec2 canvasPosition) {
    GameObject* top = nullptr;
    for (Scene* s : ScenesInDrawOrder()) HitWalk(s->Root(), canvasPosition, top);
    return top;
}

GameObject* Runtime::PointerTarget(GameObject* hit) const {
    for (GameObject* o = hit; o && o->Parent(); o = o->Parent())
        if (HasPointerHandler(*o)) return o;
    return nullptr;
}

void Runtime::ObjectDestroyed(const GameObject& object) {
    std::erase_if(presses_, [&](const Press& p) { return p.target == &object; });
}

void Runtime::DeliverPointers() {
    while (!pointers_.empty()) {
        const PendingPointer ev = pointers_.front();
        pointers_.pop_front();
        const PointerEvent pe{ev.id, ev.position};
        switch (ev.action) {
            case PointerAction::Down: {
                std::erase_if(presses_, [&](const Press& p) { return p.id == ev.id; });
                GameObject* target = PointerTarget(HitTest(ev.position));
                if (!target) break;
                presses_.push_back({ev.id, target});
                ForHandlers(*target, [&](Component& c) { c.OnPointerDown(pe); });
                break;
            }
            case PointerAction::Move: {
                auto it = std::find_if(presses_.begin(), presses_.end(),
                                       [&](const Press& p) { return p.id == ev.id; });
                if (it == presses_.end()) break;
                GameObject* target = it->target;
                if (!target->IsDestroyed()) ForHandlers(*target, [&](Component& c) { c.OnPointerDrag(pe); });
                break;
            }
            case PointerAction::Up: {
                auto it = std::find_if(presses_.begin(), presses_.end(),
                                       [&](const Press& p) { return p.id == ev.id; });
                if (it == presses_.end()) break;
                GameObject* target = it->target;
                presses_.erase(it);
                if (target->IsDestroyed()) break;
                ForHandlers(*target, [&](Component& c) { c.OnPointerUp(pe); });
                // The up handlers may have destroyed or deactivated the target.
                if (target->IsDestroyed() || !target->ActiveInHierarchy()) break;
                if (PointerTarget(HitTest(ev.position)) == target)
                    ForHandlers(*target, [&](Component& c) { c.OnPointerClick(pe); });
                break;
            }
        }
    }
}

void Runtime::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    ApplicationPause(paused);
}

void Runtime::Tick(double realDelta) {
    inFrame_ = true;
    time_.Advance(realDelta);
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
    routines_.Tick();
    persistent_->RunLateUpdate();
    if (active_) active_->RunLateUpdate();
    persistent_->FlushDestroyed();
    if (active_) active_->FlushDestroyed();
    inFrame_ = false;
    if (hasPending_) PerformSceneChange();
}

}  // namespace Engine
