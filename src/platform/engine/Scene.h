#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"

namespace Physics {
class World;
}

namespace Engine {

class Runtime;

inline constexpr float CANVAS_WIDTH = 1080.f;
inline constexpr float CANVAS_HEIGHT = 1920.f;

// One loaded scene: a tree under an invisible root that covers the 1080 x 1920 reference canvas,
// the scene's physics world and the scene values read from its data file. Its services are what
// its components look up by type (the context of the level).
class Scene : public Services {
  public:
    Scene(Runtime& runtime, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    Runtime& GetRuntime() const { return runtime_; }
    GameObject& Root() { return *root_; }
    const GameObject& Root() const { return *root_; }
    GameObject* Find(std::string_view path) { return root_->Find(path); }

    // Scene values of the data file ("values" object).
    nlohmann::ordered_json& Values() { return values_; }

    Physics::World& Physics();
    bool HasPhysics() const { return physics_ != nullptr; }

    // Runs Awake (and OnEnable for active objects) on every component not yet awoken, in tree
    // order. Called once the scene is built; later additions awake as they are attached.
    void AwakeAll();
    // Awakes what an object moved under a parent of this live scene brought with it. Outside a
    // running AwakeAll, every other component of a live scene is awake already, so only the moved
    // subtree is walked; inside one, the whole scene is, as AwakeAll does.
    void AwakeMoved(GameObject& o);
    bool IsLive() const { return live_; }
    // Runs `fn` once AwakeAll has woken the whole scene (at once when the scene is already live).
    // AwakeAll drains these after the last Awake, in the order they were queued.
    void RunAfterAwake(std::function<void()> fn) {
        if (live_ && !awaking_)
            fn();
        else
            afterAwake_.push_back(std::move(fn));
    }

    // Copies `source` (with components and children) under `parent`, remapping references that
    // point inside the copied tree. The copy is awoken at once when the scene is live.
    GameObject& Instantiate(const GameObject& source, GameObject& parent);
    // Destroys the object at the end of the frame (OnDestroy runs then); it is inactive at once.
    void Destroy(GameObject& object);
    // Destroys at once (scene unload, tests).
    void DestroyImmediate(GameObject& object);
    // Runs pending destructions.
    void FlushDestroyed();

    // Per-frame component calls.
    void RunStartAndUpdate();
    void RunLateUpdate();

    // Components that want to hear when an object enters or leaves (the mediation of views).
    // The hook is called with every component that awakes (after its Awake) and every component
    // being destroyed (after its OnDestroy).
    struct Hooks {
        std::function<void(Component&)> onAwake;
        std::function<void(Component&)> onDestroy;
    };
    int AddHooks(Hooks hooks);
    void RemoveHooks(int id);

    // Called by GameObject/Component.
    void ComponentAttached(Component& c);
    void ObjectActivated(GameObject& o);
    void ObjectDeactivated(GameObject& o);

  private:
    void AwakeFrom(GameObject& top);
    void AwakeTree(GameObject& o);
    void AwakeComponent(Component& c);
    void DestroyTree(GameObject& o);
    template <class F>
    void Visit(GameObject& o, F& fn);
    void CallHooks(bool awake, Component& c);
    // Components of active objects in tree order; entries may die while the list is walked, so
    // callers check them with StillAlive.
    void CollectActive(GameObject& o, std::vector<Component*>& out) const;
    // Whether a listed component still exists: nothing was deleted since the walk began, or it is
    // among the components of the tree as it is now.
    bool StillAlive(Component* c, std::uint64_t& seenGeneration, std::vector<Component*>& alive) {
        if (seenGeneration == deleteGeneration_ && alive.empty()) return true;
        return StillAliveAfterDeletions(c, seenGeneration, alive);
    }
    bool StillAliveAfterDeletions(Component* c, std::uint64_t& seenGeneration,
                                  std::vector<Component*>& alive);
    static std::unique_ptr<GameObject> CloneTree(const GameObject& source, CloneMap& map);

    Runtime& runtime_;
    std::string name_;
    int buildIndex_;
    std::unique_ptr<GameObject> root_;
    nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
    std::unique_ptr<Physics::World> physics_;
    std::vector<GameObject*> pendingDestroy_;
    std::map<int, std::shared_ptr<const Hooks>> hooks_;
    int nextHookId_ = 1;
    bool live_ = false;
    std::vector<std::function<void()>> afterAwake_;
    bool awaking_ = false;
    bool unloading_ = false;
    std::uint64_t deleteGeneration_ = 0;  // bumped whenever objects are deleted
    const std::vector<Component*>& ActiveComponents();
    std::vector<Component*> updateList_;  // components of active objects, as of listVersion_
    std::uint64_t listVersion_ = 0;
    bool listValid_ = false;
    bool listStarted_ = false;  // every component of updateList_ has started
    // Destroy calls (in any scene) whose only change to the trees was their own object's flag: in
    // all, and when updateList_ was last brought up to date.
    static inline std::uint64_t flagOnlyDestroys_ = 0;
    std::uint64_t flagOnlyDestroysAtList_ = 0;
    std::vector<Component*> frameList_;  // the list one walk goes through
};

}  // namespace Engine
