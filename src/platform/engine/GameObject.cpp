/*
 * Keeps the object tree, its components and their placement. Changes to the tree or to activity
 * compare ActiveInHierarchy before and after, and tell a live scene when the result differs.
 * Placement is worked out on demand from rect and the parent's geometry; a cached result holds
 * while the object's own rect and the parent's stamp are unchanged, so code may write rect
 * directly without telling anyone.
 */
#include "platform/engine/GameObject.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

namespace Engine {

// ---- Component ----

RectTransform& Component::Rect() const {
    // Valid once Attach has set the owner.
    return owner_->rect;
}

Scene& Component::GetScene() const {
    if (!owner_ || !owner_->GetScene()) throw std::logic_error("component is not in a scene");
    return *owner_->GetScene();
}

Runtime& Component::GetRuntime() const {
    return GetScene().GetRuntime();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before the component has awoken, just the flag is stored and no callback runs.
    if (!owner_ || destroyed_ || !awoken_) return;
    Scene* scene = owner_->GetScene();
    if (!scene || !scene->IsLive()) return;
    // enabledCalled_ keeps OnEnable and OnDisable in strict pairs. It is set before the callback,
    // so an OnEnable that disables its own component still gets its OnDisable.
    if (enabled && !enabledCalled_ && owner_->ActiveInHierarchy()) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

bool Component::ActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->GetScene() || destroyed_) {
        Log::Error("A routine cannot start on a component that is not in a scene");
        return {};
    }
    // The component is passed along as the routine's owner.
    return GetRuntime().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle && owner_ && owner_->GetScene()) GetRuntime().Routines().Stop(handle);
    // The handle is emptied even when there was nothing to stop, so it can be stopped twice.
    handle = {};
}

// ---- GameObject ----

GameObject::GameObject(std::string name_) : name(std::move(name_)) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active || destroyed_) return;
    // Read before the flag changes, because PropagateActive needs the old state. Switching on a
    // child of an inactive parent is inactive before and after, so the scene hears nothing.
    const bool wasActive = ActiveInHierarchy();
    active_ = active;
    ++treeVersion_;
    PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    if (!scene_ || !scene_->IsLive()) return;
    const bool now = ActiveInHierarchy();
    if (now && !wasActive)
        scene_->ObjectActivated(*this);
    else if (!now && wasActive)
        scene_->ObjectDeactivated(*this);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

GameObject& GameObject::CreateChild(std::string childName) {
    auto child = std::make_unique<GameObject>(std::move(childName));
    child->parent_ = this;
    child->scene_ = scene_;
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    ++treeVersion_;
    return ref;
}

void GameObject::SetParent(GameObject& parent, bool worldPositionStays) {
    // An object without a parent cannot be moved, as no children list owns it; naming the present
    // parent again just moves it to the end.
    if (!parent_ || &parent == parent_) {
        if (&parent == parent_) SetAsLastSibling();
        return;
    }
    // Walks up from the new parent, starting with it, so an object cannot become its own parent
    // either.
    for (const GameObject* p = &parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("Cannot move '" + Path() + "' under its own descendant");
            return;
        }
    // Position and activity both depend on the old parent and must be read before the move.
    const Vec2 world = WorldPosition();
    const bool wasActive = ActiveInHierarchy();
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    // Ownership is taken out first; erasing the entry while it still held the pointer would
    // destroy this object.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = &parent;
    ++treeVersion_;
    // Its local placement now means another place: drawn where it is, not blended from the old one.
    JumpTo();
    parent.children_.push_back(std::move(self));
    if (scene_ != parent.scene_) SetSceneRecursive(parent.scene_);
    // Needs the new parent in place, since the position is turned into that parent's space.
    if (worldPositionStays) SetWorldPosition(world);
    // Components that have yet to awake get their turn before the scene hears of a change in
    // activity.
    if (scene_ && scene_->IsLive()) scene_->AwakeMoved(*this);
    PropagateActive(wasActive);
}

int GameObject::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    const int from = SiblingIndex();
    // Too large an index means the last place, which SetAsLastSibling uses by passing the child
    // count.
    index = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    if (index == from) return;
    auto self = std::move(s[static_cast<size_t>(from)]);
    s.erase(s.begin() + from);
    // The index is the final place: in A B C D, moving A to 2 leaves B C D after the erase, then
    // gives B C A D.
    s.insert(s.begin() + index, std::move(self));
    ++treeVersion_;
}

void GameObject::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0));
}
void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    if (!component) return;
    // Set before the scene is told, so the component can already reach its object.
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    ++treeVersion_;
    if (scene_) scene_->ComponentAttached(ref);
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" equals "a/b", and an empty path gives this object.
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        // The first child of that name is taken for good: a second one with the same name is not
        // searched when the rest of the path fails. Inactive children are found too.
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    if (!parent_) return name;
    std::string path = name;
    // The topmost object's name is left out, so the path can be given to Find on that object:
    // Button in Panel under the root gives "Panel/Button".
    for (const GameObject* p = parent_; p && p->parent_; p = p->parent_) path = p->name + "/" + path;
    return path;
}

// ---- Geometry ----

namespace {
// Stamps are unique across objects, so a new parent never looks like the old one.
std::uint64_t nextGeometryStamp = 0;
// Numbers start at 1; 0 means that no pass is open.
std::uint64_t nextGeometryPass = 0;
}  // namespace

GeometryPass::GeometryPass() : outer_(current_) {
    // A pass inside a pass keeps the outer one: nothing may change until the outer one ends.
    if (!outer_) current_ = ++nextGeometryPass;
}

GeometryPass::~GeometryPass() {
    // For an inner pass this changes nothing; the outermost one puts back 0.
    current_ = outer_;
}

const GameObject::GeometryCache& GameObject::GeometryUnder(const GeometryCache* parent) const {
    const std::uint64_t parentStamp = parent ? parent->stamp : 0;
    GeometryCache& g = geometry_;
    g.pass = GeometryPass::Current();
    // A recalculated parent has a new stamp, so its children no longer match and follow when next
    // asked. Stamp 0 marks a cache never filled, and a parentStamp of 0 no parent.
    if (g.stamp != 0 && g.parentStamp == parentStamp && std::memcmp(&g.rect, &rect, sizeof rect) == 0)
        return g;
    g.rect = rect;
    g.parentStamp = parentStamp;
    const Vec2 parentSize = parent ? parent->size : Vec2{};
    // Anchors 0 and 1 in a parent 1000 wide with a sizeDelta of -40 give 960; with equal anchors
    // sizeDelta is the size.
    g.size = (rect.anchorMax - rect.anchorMin) * parentSize + rect.sizeDelta;
    // Applied from right to left: scale, then rotation, then the move, so the offset itself is
    // neither scaled nor turned.
    g.local = Affine::Translate(AnchorReferenceIn(parentSize) + rect.anchoredPosition) *
              Affine::Rotate(rect.rotation) * Affine::Scale(rect.scale);
    g.world = parent ? parent->world * g.local : g.local;
    // The inverse is left until somebody asks for it, as many objects may never need one.
    g.inverseValid = false;
    g.stamp = ++nextGeometryStamp;
    return g;
}

const Affine& GameObject::InverseWorldMatrix() const {
    const GeometryCache& g = Geometry();
    if (!g.inverseValid) {
        geometry_.inverseWorld = g.world.Inverse();
        geometry_.inverseValid = true;
    }
    return g.inverseWorld;
}

Vec2 GameObject::Size() const {
    return Geometry().size;
}

Rect GameObject::LocalRect() const {
    const Vec2 s = Size();
    // The pivot is the local origin: a 200 by 100 object with pivot 0.5, 0.5 spans -100 to 100 and
    // -50 to 50.
    return Rect{-rect.pivot.x * s.x, -rect.pivot.y * s.y, s.x, s.y};
}

Vec2 GameObject::AnchorReference() const {
    return parent_ ? AnchorReferenceIn(parent_->Size()) : Vec2{};
}

Vec2 GameObject::AnchorReferenceIn(Vec2 parentSize) const {
    if (!parent_) return {};
    const Vec2 pivot = parent_->rect.pivot;
    const Engine::Rect pr{-pivot.x * parentSize.x, -pivot.y * parentSize.y, parentSize.x, parentSize.y};
    const Vec2 origin{pr.x, pr.y};
    const Vec2 size{pr.w, pr.h};
    const Vec2 amin = origin + size * rect.anchorMin;
    const Vec2 amax = origin + size * rect.anchorMax;
    // The point between the anchors that the object's own pivot picks. In a parent 1000 wide with
    // pivot 0.5, anchors 0 and 1 lie at -500 and 500; a pivot of 0.25 gives -250.
    return amin + (amax - amin) * rect.pivot;
}

Affine GameObject::LocalMatrix() const {
    return Geometry().local;
}

Affine GameObject::WorldMatrix() const {
    return Geometry().world;
}

Vec2 GameObject::WorldPosition() const {
    return WorldMatrix().Apply({0.f, 0.f});
}

void GameObject::SetWorldPosition(Vec2 p) {
    const Vec2 local = parent_ ? parent_->InverseWorldMatrix().Apply(p) : p;
    // Undoes the translation in GeometryUnder, which adds the anchor reference to
    // anchoredPosition.
    rect.anchoredPosition = local - AnchorReference();
}

GameObject::WorldPose GameObject::SetWorldPose(Vec2 p, float radians) {
    // The physics engine's pi, so that rotations read back as they were written.
    constexpr float PI = 3.14159265359f;
    constexpr float RAD_TO_DEG = 180.f / PI;
    const GeometryCache* parent = parent_ ? &parent_->Geometry() : nullptr;
    if (parent) {
        if (!parent->inverseValid) {
            parent_->geometry_.inverseWorld = parent->world.Inverse();
            parent_->geometry_.inverseValid = true;
        }
        rect.anchoredPosition = parent->inverseWorld.Apply(p) - AnchorReferenceIn(parent->size);
        const float parentRadians = std::atan2(parent->world.b, parent->world.a);
        // The remainder folds the angle into half a turn either way: 190 degrees under a parent at
        // -10 gives 200, stored as -160.
        rect.rotation = std::remainder(radians - parentRadians, 2.f * PI) * RAD_TO_DEG;
    } else {
        rect.anchoredPosition = p;
        rect.rotation = std::remainder(radians, 2.f * PI) * RAD_TO_DEG;
    }
    // Recalculated at once with the parent geometry already at hand, so the returned pose is what
    // the stored rect really gives, rounding included.
    const GeometryCache& g = GeometryUnder(parent);
    return {g.world.Apply({0.f, 0.f}), std::atan2(g.world.b, g.world.a), g.stamp};
}

bool GameObject::ContainsWorldPoint(Vec2 p) const {
    const Affine& m = Geometry().world;
    // A scale of 0 flattens the object and leaves its matrix without an inverse; such an object
    // contains no point.
    if (m.a * m.d - m.b * m.c == 0.f) return false;
    return LocalRect().Contains(InverseWorldMatrix().Apply(p));
}

Vec2 GameObject::LossyScale() const {
    Vec2 s = rect.scale;
    // Multiplies the scales axis by axis and leaves rotation out: 2 inside a parent of 0.5 gives
    // 1.
    for (const GameObject* p = parent_; p; p = p->parent_) s = s * p->rect.scale;
    return s;
}

}  // namespace Engine
