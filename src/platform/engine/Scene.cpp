#include "platform/engine/Scene.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/Physics2D.h"

namespace Engine {
namespace {

// Per-frame calls: a failing component is logged and the frame goes on.
template <class F>
void Guarded(Component& c, const char* phase, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(c.Object().Path() + ": " + phase + " failed: " + e.what());
    } catch (...) {
        Log::Error(c.Object().Path() + ": " + phase + " failed");
    }
}

void CollectAll(GameObject& o, std::vector<Component*>& out) {
    for (auto& c : o.Components()) out.push_back(c.get());
    for (auto& ch : o.Children()) CollectAll(*ch, out);
}

void CollectObjects(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& ch : o.Children()) CollectObjects(*ch, out);
}

// Tree walks without a gathered list. Indices, not iterators: what a call adds is walked too.
template <class F>
void EachObject(GameObject& o, F&& fn) {
    fn(o);
    const auto& children = o.Children();
    for (size_t i = 0; i < children.size(); ++i) EachObject(*children[i], fn);
}

template <class F>
void EachComponent(GameObject& o, F&& fn) {
    EachObject(o, [&](GameObject& ob) {
        const auto& components = ob.Components();
        for (size_t i = 0; i < components.size(); ++i) fn(*components[i]);
    });
}

}  // namespace

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(runtime),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      root_(std::make_unique<GameObject>(name_)) {
    // The root covers the reference canvas with its pivot at the lower-left corner, so root space
    // is canvas space.
    root_->rect.anchorMin = {0.f, 0.f};
    root_->rect.anchorMax = {0.f, 0.f};
    root_->rect.pivot = {0.f, 0.f};
    root_->rect.anchoredPosition = {0.f, 0.f};
    root_->rect.sizeDelta = {CANVAS_WIDTH, CANVAS_HEIGHT};
    root_->scene_ = this;
}

Scene::~Scene() {
    unloading_ = true;
    pendingDestroy_.clear();
    if (live_) {
        ObjectDeactivated(*root_);
        DestroyTree(*root_);
    }
    EachObject(*root_, [this](GameObject& o) { runtime_.ObjectDestroyed(o); });
    root_.reset();
    physics_.reset();
}

Physics::World& Scene::Physics() {
    if (!physics_) physics_ = std::make_unique<Physics::World>();
    return *physics_;
}

void Scene::CallHooks(bool awake, Component& c) {
    if (hooks_.empty()) return;
    // A hook may add or remove hooks: the hooks present now are called, each only while it is
    // still registered, and each is kept alive by the snapshot while it runs.
    auto run = [&](auto& snapshot, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const auto& [id, h] = snapshot[i];
            if (!hooks_.count(id)) continue;
            const auto& fn = awake ? h->onAwake : h->onDestroy;
            if (fn) fn(c);
        }
    };
    using Entry = std::pair<int, std::shared_ptr<const Hooks>>;
    constexpr size_t FEW = 4;
    if (hooks_.size() <= FEW) {
        std::array<Entry, FEW> snapshot;
        size_t n = 0;
        for (const auto& entry : hooks_) snapshot[n++] = entry;
        run(snapshot, n);
    } else {
        std::vector<Entry> snapshot(hooks_.begin(), hooks_.end());
        run(snapshot, snapshot.size());
    }
}

int Scene::AddHooks(Hooks hooks) {
    const int id = nextHookId_++;
    hooks_[id] = std::make_shared<const Hooks>(std::move(hooks));
    return id;
}

void Scene::RemoveHooks(int id) {
    hooks_.erase(id);
}

void Scene::AwakeComponent(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    c.Awake();
    if (c.destroyed_) return;
    CallHooks(true, c);
    if (!c.destroyed_ && c.enabled_ && !c.enabledCalled_ && c.Object().ActiveInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void Scene::AwakeAll() {
    AwakeFrom(*root_);
}

void Scene::AwakeMoved(GameObject& o) {
    // A nested call (from an Awake) goes over the whole scene, as it always has.
    AwakeFrom(awaking_ ? *root_ : o);
}

void Scene::AwakeFrom(GameObject& top) {
    if (unloading_) return;
    live_ = true;
    awaking_ = true;
    AwakeTree(top);
    awaking_ = false;
    auto after = std::move(afterAwake_);
    afterAwake_.clear();
    for (auto& fn : after) fn();
}

void Scene::AwakeTree(GameObject& o) {
    // Indices, not iterators: Awake may add components and children.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (!c->awoken_) AwakeComponent(*c);
    }
    for (size_t i = 0; i < o.children_.size(); ++i) AwakeTree(*o.children_[i]);
}

void Scene::ComponentAttached(Component& c) {
    if (live_ && !unloading_) AwakeComponent(c);
}

void Scene::ObjectActivated(GameObject& o) {
    if (!live_ || unloading_ || !o.ActiveInHierarchy()) return;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (!c->awoken_) {
            AwakeComponent(*c);
        } else if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
        if (!o.ActiveInHierarchy()) return;  // switched off again by a handler
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        GameObject& ch = *o.children_[i];
        if (ch.active_ && !ch.destroyed_) ObjectActivated(ch);
        if (!o.ActiveInHierarchy()) return;
    }
}

void Scene::ObjectDeactivated(GameObject& o) {
    if (!live_) return;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) ObjectDeactivated(*o.children_[i]);
}

template <class F>
void Scene::Visit(GameObject& o, F& fn) {
    // Indices, not iterators: handlers may add components and children.
    for (size_t i = 0; i < o.components_.size(); ++i) fn(*o.components_[i]);
    for (size_t i = 0; i < o.children_.size(); ++i) Visit(*o.children_[i], fn);
}

// ---- Instantiate ----

std::unique_ptr<GameObject> Scene::CloneTree(const GameObject& source, CloneMap& map) {
    auto copy = std::make_unique<GameObject>(source.name);
    copy->rect = source.rect;
    copy->active_ = source.active_;
    map.Add(&source, copy.get());
    copy->Reserve(source.children_.size(), source.components_.size());
    for (const auto& c : source.components_) {
        auto cc = c->Clone();
        if (!cc) {
            Log::Error("Instantiate: a component of '" + source.Path() +
                       "' cannot be copied and is left out");
            continue;
        }
        cc->owner_ = copy.get();
        map.Add(c.get(), cc.get());
        copy->components_.push_back(std::move(cc));
    }
    for (const auto& ch : source.children_) {
        if (ch->destroyed_) continue;
        auto cc = CloneTree(*ch, map);
        cc->parent_ = copy.get();
        copy->children_.push_back(std::move(cc));
    }
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& source, GameObject& parent) {
    CloneMap map;
    auto copy = CloneTree(source, map);
    map.Seal();
    for (const auto& [from, to] : map.Components()) to->RemapReferences(map);
    GameObject& ref = *copy;
    copy->parent_ = &parent;
    parent.children_.push_back(std::move(copy));
    ++GameObject::treeVersion_;
    ref.SetSceneRecursive(parent.scene_);
    if (ref.scene_ && ref.scene_->live_ && !ref.scene_->unloading_) ref.scene_->AwakeTree(ref);
    return ref;
}

// ---- Destruction ----

void Scene::Destroy(GameObject& object) {
    if (&object == root_.get()) {
        Log::Error("The scene root cannot be destroyed");
        return;
    }
    if (object.scene_ && object.scene_ != this) {
        object.scene_->Destroy(object);
        return;
    }
    if (object.destroyed_ || unloading_) return;
    const bool wasActive = object.ActiveInHierarchy();
    object.destroyed_ = true;
    const std::uint64_t before = GameObject::treeVersion_++;
    // Routines of the object's components stop with it.
    std::vector<Component*> comps;
    CollectAll(object, comps);
    for (auto* c : comps) runtime_.Routines().StopAll(c);
    if (live_ && wasActive) ObjectDeactivated(object);
    pendingDestroy_.push_back(&object);
    // Nothing but this object's own flag changed the trees (no handler did).
    if (GameObject::treeVersion_ == before + 1) ++flagOnlyDestroys_;
}

void Scene::DestroyTree(GameObject& o) {
    // Mark the whole subtree first so handlers cannot queue it again.
    EachObject(o, [](GameObject& ob) { ob.destroyed_ = true; });
    ++GameObject::treeVersion_;
    EachComponent(o, [this](Component& c) { runtime_.Routines().StopAll(&c); });
    auto end = [this](Component& c) {
        if (c.destroyed_) return;
        c.destroyed_ = true;
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            Guarded(c, "OnDisable", [&] { c.OnDisable(); });
        }
        if (c.awoken_) {
            Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
            try {
                CallHooks(false, c);
            } catch (const std::exception& e) {
                Log::Error(c.Object().Path() + ": destroy hook failed: " + e.what());
            }
        }
        runtime_.Routines().StopAll(&c);
    };
    Visit(o, end);
}

void Scene::DestroyImmediate(GameObject& object) {
    if (&object == root_.get()) {
        Log::Error("The scene root cannot be destroyed");
        return;
    }
    GameObject* parent = object.parent_;
    if (!parent) return;
    if (object.scene_ != this && object.scene_) {
        object.scene_->DestroyImmediate(object);
        return;
    }
    if (live_ && !unloading_) {
        const bool wasActive = object.ActiveInHierarchy();
        if (wasActive) {
            object.destroyed_ = true;
            ++GameObject::treeVersion_;
            ObjectDeactivated(object);
        }
        DestroyTree(object);
    }
    // Objects added under it by the handlers go too.
    std::vector<GameObject*> objects;
    CollectObjects(object, objects);
    std::erase_if(pendingDestroy_, [&](GameObject* p) {
        return std::find(objects.begin(), objects.end(), p) != objects.end();
    });
    for (auto* o : objects) runtime_.ObjectDestroyed(*o);
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == &object; });
    if (it != siblings.end()) {
        std::unique_ptr<GameObject> doomed = std::move(*it);
        siblings.erase(it);
        ++deleteGeneration_;
        ++GameObject::treeVersion_;
    }
}

void Scene::FlushDestroyed() {
    while (!pendingDestroy_.empty()) {
        GameObject* o = pendingDestroy_.front();
        pendingDestroy_.erase(pendingDestroy_.begin());
        DestroyImmediate(*o);
    }
}

// ---- Frame ----

void Scene::CollectActive(GameObject& o, std::vector<Component*>& out) const {
    if (!o.active_ || o.destroyed_) return;
    for (auto& c : o.components_) out.push_back(c.get());
    for (auto& ch : o.children_) CollectActive(*ch, out);
}

bool Scene::StillAliveAfterDeletions(Component* c, std::uint64_t& seenGeneration,
                                     std::vector<Component*>& alive) {
    if (seenGeneration == deleteGeneration_)
        return alive.empty() || std::binary_search(alive.begin(), alive.end(), c);
    // Objects were deleted during the walk: check against what exists now.
    seenGeneration = deleteGeneration_;
    alive.clear();
    CollectAll(*root_, alive);
    std::sort(alive.begin(), alive.end());
    if (alive.empty()) alive.push_back(nullptr);  // "checked, nothing alive"
    return std::binary_search(alive.begin(), alive.end(), c);
}

const std::vector<Component*>& Scene::ActiveComponents() {
    // The components of active objects in tree order, collected again only when a tree changed.
    if (listValid_ && listVersion_ != GameObject::TreeVersion() &&
        GameObject::TreeVersion() - listVersion_ == flagOnlyDestroys_ - flagOnlyDestroysAtList_) {
        // Every change since the list was made marked an object destroyed and nothing else (as
        // drops reaching the juice do between the updates of a frame): the list is what it was
        // without the components at or below those objects, which are still there to be asked.
        std::erase_if(updateList_, [](const Component* c) {
            for (const GameObject* o = c->owner_; o; o = o->parent_)
                if (o->destroyed_) return true;
            return false;
        });
        listVersion_ = GameObject::TreeVersion();
        flagOnlyDestroysAtList_ = flagOnlyDestroys_;
    }
    if (!listValid_ || listVersion_ != GameObject::TreeVersion()) {
        updateList_.clear();
        CollectActive(*root_, updateList_);
        listVersion_ = GameObject::TreeVersion();
        flagOnlyDestroysAtList_ = flagOnlyDestroys_;
        listValid_ = true;
        listStarted_ = false;
    }
    return updateList_;
}

void Scene::RunStartAndUpdate() {
    if (!live_ || unloading_) return;
    // A copy: the handlers may change the trees, and with them the cached list.
    frameList_ = ActiveComponents();
    const std::vector<Component*>& list = frameList_;
    std::uint64_t generation = deleteGeneration_;
    std::vector<Component*> alive;
    // Every listed component sat on an active object; that is only asked again once a tree
    // changed during the walk.
    const std::uint64_t tree = GameObject::TreeVersion();
    auto runnable = [&](Component* c) {
        return StillAlive(c, generation, alive) && c->awoken_ && !c->destroyed_ && c->enabled_ &&
               (GameObject::TreeVersion() == tree || c->Object().ActiveInHierarchy());
    };
    // Once every component of an unchanged list has started, there is nothing to start.
    if (!listStarted_) {
        const std::uint64_t listed = listVersion_;
        bool allStarted = true;
        for (Component* c : list) {
            if (!StillAlive(c, generation, alive)) {
                allStarted = false;
                continue;
            }
            if (c->started_) continue;
            if (!runnable(c)) {
                allStarted = false;
                continue;
            }
            c->started_ = true;
            Guarded(*c, "Start", [&] { c->Start(); });
        }
        if (allStarted && listValid_ && listVersion_ == listed && GameObject::TreeVersion() == listed)
            listStarted_ = true;
    }
    for (Component* c : list) {
        if (!runnable(c) || !c->started_) continue;
        Guarded(*c, "Update", [&] { c->Update(); });
    }
}

void Scene::RunLateUpdate() {
    if (!live_ || unloading_) return;
    frameList_ = ActiveComponents();
    const std::vector<Component*>& list = frameList_;
    std::uint64_t generation = deleteGeneration_;
    std::vector<Component*> alive;
    const std::uint64_t tree = GameObject::TreeVersion();
    for (Component* c : list) {
        if (!StillAlive(c, generation, alive) || !c->started_ || c->destroyed_ || !c->enabled_ ||
            (GameObject::TreeVersion() != tree && !c->Object().ActiveInHierarchy()))
            continue;
        Guarded(*c, "LateUpdate", [&] { c->LateUpdate(); });
    }
}

}  // namespace Engine
