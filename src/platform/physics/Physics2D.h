#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"

class b2World;
class b2Body;
class b2Shape;

namespace Physics {

// Canvas units per physics metre; one fixed scale for the whole game.
inline constexpr float PIXELS_PER_METRE = 100.f;
// Physics advances in fixed steps of game time.
inline constexpr float FIXED_STEP = 1.f / 60.f;

class Collider2D;

// The scene's Box2D world. Colliders create their bodies when they awake. After every step the
// positions of dynamic bodies are written back to their objects, and first contacts are delivered
// to both objects' components (OnCollisionEnter2D). Bodies of destroyed objects are removed after
// the step has ended.
class World {
  public:
    explicit World(Engine::Vec2 gravity = {0.f, -9.81f * 3.f});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Advances by `dt` seconds of game time in fixed steps (at most `maxSteps`).
    void Simulate(float dt, int maxSteps = 4);
    void Step();  // one fixed step

    void SetGravity(Engine::Vec2 gravityPixels);
    Engine::Vec2 Gravity() const;
    size_t BodyCount() const;
    b2World& Native() { return *world_; }

    // Used by colliders.
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    bool Stepping() const { return stepping_; }

  private:
    class ContactListener;
    void SyncStaticBodies();
    void SyncDynamicBodies();
    void DeliverContacts();

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactListener> listener_;
    std::vector<Collider2D*> colliders_;
    std::vector<std::pair<Collider2D*, Collider2D*>> contacts_;
    std::vector<b2Body*> deadBodies_;
    float accumulator_ = 0.f;
    bool stepping_ = false;
    friend class Collider2D;
};

// A dynamic body for the collider on the same object; its settings are taken when the body is made
// (the collider awakes or is enabled). Without it the collider gets a kinematic body without velocity:
// it stands still like a static one, and when code moves the object the body is placed there at the
// next step. It has the default friction and no restitution of its own.
class Rigidbody2D : public Engine::Cloneable<Rigidbody2D> {
  public:
    static constexpr Engine::ComponentKind KIND = Engine::ComponentKind::Rigidbody2D;
    using KindClass = Rigidbody2D;
    Rigidbody2D() : Cloneable(KIND) {}
    float gravityScale = 1.f;
    float density = 1.f;
    float friction = 0.1f;
    float restitution = 0.1f;
    float linearDamping = 0.f;
    Engine::Vec2 velocity;  // initial velocity, canvas units per second
    // A collider that awoke before this component was added gets its dynamic body now.
    void Awake() override;
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;
};

// Base of the colliders: owns the body while the object is live and active. Changes of the object's
// placement, size and of `isTrigger` reach the body at the next step.
class Collider2D : public Engine::Component {
  public:
    static constexpr Engine::ComponentKind KIND = Engine::ComponentKind::Collider2D;
    using KindClass = Collider2D;
    bool isTrigger = false;
    Collider2D() : Engine::Component(KIND) {}
    // Copies the settings only: a copy makes its own body when it awakes.
    Collider2D(const Collider2D& o) : Engine::Component(o), isTrigger(o.isTrigger) {}
    ~Collider2D() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    b2Body* Body() const { return body_; }
    bool IsDynamic() const;

  protected:
    virtual void AddShape(b2Body& body, float density, float friction, float restitution) = 0;
    // Adds `shape` to the body with this collider's material and trigger flag.
    void AttachFixture(b2Body& body, const b2Shape& shape, float density, float friction,
                       float restitution) const;
    // Width and height of the shape in canvas units; the shape is rebuilt when this changes.
    virtual Engine::Vec2 ShapeSize() const = 0;
    // The collider's own size fields (`sizeScale`, `radiusScale`): a change rebuilds the shape even
    // when the object's rectangle is as it was.
    virtual Engine::Vec2 ShapeScale() const = 0;
    void CreateBody();
    void DestroyBody();
    void BuildShape();
    b2Body* body_ = nullptr;
    World* world_ = nullptr;

  private:
    Engine::Vec2 builtSize_;         // ShapeSize() when the shape was made
    Engine::Vec2 builtScale_;        // ShapeScale() when the shape was made
    Engine::Vec2 syncedPos_;         // object's world position at the last sync
    float syncedAngle_ = 0.f;        // object's world rotation (radians) at the last sync
    std::uint64_t syncedStamp_ = 0;  // object's geometry stamp at the last sync
    friend class World;
    friend class Rigidbody2D;
};

// A box the size of the object's rectangle (times `sizeScale`).
class BoxCollider2D : public Engine::Cloneable<BoxCollider2D, Collider2D> {
  public:
    Engine::Vec2 sizeScale{1.f, 1.f};
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  protected:
    void AddShape(b2Body& body, float density, float friction, float restitution) override;
    Engine::Vec2 ShapeSize() const override;
    Engine::Vec2 ShapeScale() const override { return sizeScale; }
};

// A circle whose diameter is the smaller side of the object's rectangle (times `radiusScale`).
class CircleCollider2D : public Engine::Cloneable<CircleCollider2D, Collider2D> {
  public:
    float radiusScale = 1.f;
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  protected:
    void AddShape(b2Body& body, float density, float friction, float restitution) override;
    Engine::Vec2 ShapeSize() const override;
    Engine::Vec2 ShapeScale() const override { return {radiusScale, radiusScale}; }
};

}  // namespace Physics
