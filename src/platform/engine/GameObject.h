#pragma once
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace Engine {

class GameObject;
class Scene;
class Runtime;
class Component;
class SceneReader;

// Anchored rectangle of the UI canvas (y up, origin at the parent's lower-left corner), as in the
// engine's UI: anchors are fractions of the parent rectangle, the pivot a fraction of this one.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.f, 100.f};
    float rotation = 0.f;  // degrees, counter-clockwise
    Vec2 scale{1.f, 1.f};
};

// Old-to-new mapping of objects and components while a hierarchy is copied: pairs added as the
// copy is made, sorted once by `Seal` before the lookups.
class CloneMap {
  public:
    void Add(const GameObject* from, GameObject* to) { objects_.emplace_back(from, to); }
    void Add(const Component* from, Component* to) { components_.emplace_back(from, to); }
    void Seal() {
        std::sort(objects_.begin(), objects_.end());
        std::sort(components_.begin(), components_.end());
    }
    // The copies, in the order of their originals' addresses.
    const std::vector<std::pair<const Component*, Component*>>& Components() const { return components_; }

    template <class T>
    T* Remap(T* p) const {
        if (!p) return p;
        if constexpr (std::is_base_of_v<GameObject, T>) {
            auto* to = Find(objects_, static_cast<const GameObject*>(p));
            return to ? static_cast<T*>(to) : p;
        } else {
            auto* to = Find(components_, static_cast<const Component*>(p));
            return to ? static_cast<T*>(to) : p;
        }
    }

  private:
    template <class K, class V>
    static V Find(const std::vector<std::pair<K, V>>& pairs, K key) {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                                   [](const std::pair<K, V>& e, K k) { return e.first < k; });
        return it != pairs.end() && it->first == key ? it->second : nullptr;
    }

    std::vector<std::pair<const GameObject*, GameObject*>> objects_;
    std::vector<std::pair<const Component*, Component*>> components_;
};

struct PointerEvent {
    int pointerId = 0;
    Vec2 position;  // canvas coordinates
};

// What the engine's hot walks (the draw list, the hit test, the physics step) look for, told by a
// tag instead of the type system. A tagged class declares its KIND and names itself as KindClass;
// classes derived from it keep its tag.
enum class ComponentKind : std::uint8_t {
    Other,
    Image,
    Text,
    ParticleEffect,
    CanvasGroup,
    HitTestGroup,
    Rigidbody2D,
    Collider2D,
    View,  // a screen object that gets a mediator from its scene's context
};

// T carries a kind tag of its own (not one inherited from a tagged base).
template <class T>
concept KindTagged = requires {
    { T::KIND } -> std::convertible_to<ComponentKind>;
    typename T::KindClass;
}
&&std::is_same_v<std::remove_cv_t<T>, typename T::KindClass>;

// A behaviour attached to a GameObject. Life cycle: Awake once when the object is live in a scene,
// OnEnable/OnDisable with the active state, Start before the first Update, OnDestroy once.
class Component {
  public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component& o) : kind_(o.kind_), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;

    ComponentKind Kind() const { return kind_; }
    GameObject& Object() const { return *owner_; }
    RectTransform& Rect() const;
    Scene& GetScene() const;
    Runtime& GetRuntime() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool ActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

    // Pointer input, routed by hit test to the top-most object under the pointer and then up its
    // parents to the first object with a component that handles pointers.
    virtual bool HandlesPointer() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // Moves of a pressed pointer, delivered to the components that took the press.
    virtual void OnPointerDrag(const PointerEvent&) {}
    // Whole gestures: a component that handles gestures hears every press that starts on its
    // object or on anything below it (also when a child takes the press), its moves and its end,
    // wherever the pointer is released. The nearest such object above the hit receives them.
    // OnGestureEnd returns true when it took the gesture (a swipe): the press then clicks nothing.
    virtual bool HandlesGestures() const { return false; }
    virtual void OnGestureBegin(const PointerEvent&) {}
    virtual void OnGestureMove(const PointerEvent&) {}
    virtual bool OnGestureEnd(const PointerEvent&) { return false; }

    // First contact of this object's collider with another collider.
    virtual void OnCollisionEnter2D(GameObject& /*other*/) {}
    // An event at a point of an animation clip (the clip names the method).
    virtual void OnAnimationEvent(const std::string& /*method*/) {}

    // Scene data: the component's serialised fields. References to other objects are paths,
    // resolved by the reader once the whole tree exists.
    virtual void Load(const nlohmann::ordered_json& /*fields*/, SceneReader& /*reader*/) {}

    // Copy for Instantiate; nullptr for components that cannot be copied.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    virtual void RemapReferences(const CloneMap&) {}

    // Routines owned by this component; they stop when it is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);

  protected:
    explicit Component(ComponentKind kind) : kind_(kind) {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    ComponentKind kind_ = ComponentKind::Other;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool enabledCalled_ = false;
};

// Base for copyable components: Clone copies the component with its fields.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// While a pass lasts, no rectangle may change: every object's geometry is then checked against its
// rectangle once, and later asks in the same pass return the checked values at once. The physics
// step opens one to look at every collider's object without walking each one's parents again.
class GeometryPass {
  public:
    GeometryPass();
    ~GeometryPass();
    GeometryPass(const GeometryPass&) = delete;
    GeometryPass& operator=(const GeometryPass&) = delete;

    // The pass open now (0: none).
    static std::uint64_t Current() { return current_; }

  private:
    static inline std::uint64_t current_ = 0;
    std::uint64_t outer_;
};

class GameObject {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    RectTransform rect;

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    // Changes whenever any object tree changes shape: an object switched on or off, made, moved,
    // reordered or marked destroyed, a component attached. While it stays the same, the trees and
    // the ActiveInHierarchy answers are as they were.
    static std::uint64_t TreeVersion() { return treeVersion_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    GameObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t i) const { return children_[i].get(); }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    GameObject& CreateChild(std::string childName);
    // Room for the children and components about to be added (a scene reader knows the counts).
    void Reserve(size_t children, size_t components) {
        children_.reserve(children);
        components_.reserve(components);
    }
    // Moves this object under `parent` as its last child. With worldPositionStays the object keeps
    // its world position; otherwise its anchored values are kept.
    void SetParent(GameObject& parent, bool worldPositionStays = false);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    void Attach(std::unique_ptr<Component> component);
    // The component of type T (or of a type derived from it); a tagged type is found by its tag.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto p = As<T>(c.get())) return p;
        return nullptr;
    }
    // `c` as a T, or nullptr when it is not one.
    template <class T>
    static T* As(Component* c) {
        if constexpr (KindTagged<T>)
            return c->Kind() == T::KIND ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    template <class T>
    static const T* As(const Component* c) {
        return As<const T>(const_cast<Component*>(c));
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const {
        if (auto p = GetComponent<T>(); p && (includeInactive || ActiveInHierarchy())) return p;
        for (auto& ch : children_)
            if (auto p = ch->GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components_)
            if (auto p = As<T>(c.get())) out.push_back(p);
        for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = true) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Descendant by relative path ("Panel/Glass"); nullptr when absent.
    GameObject* Find(std::string_view path) const;
    // Path from the scene root ("Canvas/Panel/Glass").
    std::string Path() const;
    Scene* GetScene() const { return scene_; }

    // Geometry. Local space has its origin at the pivot. The values are cached and made again
    // only when this object's rectangle or one of its ancestors' has changed since.
    Vec2 Size() const;  // width and height from anchors and sizeDelta
    Rect LocalRect() const;
    Affine LocalMatrix() const;  // own space to parent's local space
    // What a drawn frame between two simulation steps blends from: the local matrix as step
    // `step` began. KeepStepStart records it; JumpTo forgets it, so an object that was put
    // somewhere new (a copy reused, a reset) is drawn where it is, not on its way there.
    void KeepStepStart(std::uint64_t step) {
        stepStartLocal_ = LocalMatrix();
        stepStart_ = step;
    }
    void JumpTo() { stepStart_ = 0; }
    // The local matrix a share `t` of the way from the start of step `step` to now; the current
    // one when the start of that step was not kept.
    Affine BlendedLocalMatrix(std::uint64_t step, float t) const {
        return stepStart_ == step && step != 0 ? Blend(stepStartLocal_, LocalMatrix(), t) : LocalMatrix();
    }
    Affine WorldMatrix() const;  // own space to canvas
    Vec2 WorldPosition() const;  // the pivot in canvas coordinates
    void SetWorldPosition(Vec2 p);
    bool ContainsWorldPoint(Vec2 p) const;
    Vec2 LossyScale() const;
    // Where a body's pose lands: the pivot on the canvas and the world rotation in radians.
    struct WorldPose {
        Vec2 position;
        float radians = 0.f;
        std::uint64_t stamp = 0;  // GeometryStamp() after the move
    };
    // Puts the pivot at canvas point `p` and turns the object to the world rotation `radians`
    // (its own rotation becomes the difference to its parent's, folded into half a turn either
    // way); returns the pose the object then has, read back from its matrix. One pass up the
    // parents, for the physics step's write-back of every moving body.
    WorldPose SetWorldPose(Vec2 p, float radians);
    // Changes whenever the world matrix or the size changes (never 0 once geometry was asked for),
    // so a holder can tell at a glance that the object has not moved since it last looked.
    std::uint64_t GeometryStamp() const { return Geometry().stamp; }

  private:
    friend class Scene;
    friend class Component;
    struct GeometryCache {
        RectTransform rect;  // the rectangle the values were made from
        std::uint64_t parentStamp = 0;
        std::uint64_t stamp = 0;  // 0: not made yet
        std::uint64_t pass = 0;   // the geometry pass it was last checked in
        Vec2 size;
        Affine local;
        Affine world;
        Affine inverseWorld;
        bool inverseValid = false;
    };
    const GeometryCache& Geometry() const {
        if (GeometryPass::Current() && geometry_.pass == GeometryPass::Current()) return geometry_;
        return GeometryUnder(parent_ ? &parent_->Geometry() : nullptr);
    }
    // The same with the parent's values already at hand (nullptr for a root).
    const GeometryCache& GeometryUnder(const GeometryCache* parent) const;
    Vec2 AnchorReferenceIn(Vec2 parentSize) const;
    const Affine& InverseWorldMatrix() const;
    Vec2 AnchorReference() const;  // where anchoredPosition is measured from, in parent space
    void SetSceneRecursive(Scene* scene);
    void PropagateActive(bool wasActive);

    bool active_ = true;
    Affine stepStartLocal_;
    std::uint64_t stepStart_ = 0;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable GeometryCache geometry_;
    static inline std::uint64_t treeVersion_ = 0;
};

}  // namespace Engine
