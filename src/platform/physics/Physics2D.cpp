#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace Physics {

namespace {

// Below these differences an object counts as not moved by code since the last sync.
constexpr float POSITION_TOLERANCE = 1e-3f;  // canvas units
constexpr float ANGLE_TOLERANCE = 1e-4f;     // radians
constexpr float SIZE_TOLERANCE = 1e-3f;      // canvas units
// Smallest half extent of a shape, so a zero-sized rectangle still makes a valid fixture.
constexpr float MIN_HALF_EXTENT = b2_linearSlop;

b2Vec2 ToMetres(Engine::Vec2 p) {
    return {p.x / PIXELS_PER_METRE, p.y / PIXELS_PER_METRE};
}
Engine::Vec2 ToCanvas(const b2Vec2& p) {
    return {p.x * PIXELS_PER_METRE, p.y * PIXELS_PER_METRE};
}

// Rotation of an object's space on the canvas, in radians.
float WorldAngle(const Engine::GameObject& o) {
    const Engine::Affine m = o.WorldMatrix();
    return std::atan2(m.b, m.a);
}

// Difference of two angles folded into [-pi, pi].
float AngleDelta(float a, float b) {
    return std::remainder(a - b, 2.f * b2_pi);
}

bool Live(const Engine::GameObject& o) {
    return !o.IsDestroyed() && o.ActiveInHierarchy();
}

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// Offset of the rectangle's centre from the pivot, in metres, in the body's rotated frame.
b2Vec2 CentreOffset(const Engine::GameObject& o) {
    const Engine::Rect r = o.LocalRect();
    const Engine::Vec2 s = o.LossyScale();
    return ToMetres({(r.x + r.w * 0.5f) * s.x, (r.y + r.h * 0.5f) * s.y});
}

Engine::Vec2 AbsScaledSize(const Engine::GameObject& o) {
    const Engine::Vec2 size = o.Size() * o.LossyScale();
    return {std::fabs(size.x), std::fabs(size.y)};
}

}  // namespace

// Records first contacts during a step, each pair of colliders once.
class World::ContactListener : public b2ContactListener {
  public:
    explicit ContactListener(World& world) : world_(world) {}

    void BeginContact(b2Contact* contact) override {
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b || a == b) return;
        if (!seen_.insert(Key(a, b)).second) return;
        world_.contacts_.emplace_back(a, b);
    }

    // clear() walks every bucket, and the set keeps the buckets of its busiest step.
    void Clear() {
        if (!seen_.empty()) seen_.clear();
    }

  private:
    struct PairHash {
        size_t operator()(const std::pair<std::uintptr_t, std::uintptr_t>& p) const {
            return std::hash<std::uintptr_t>()(p.first) * 31u ^ std::hash<std::uintptr_t>()(p.second);
        }
    };
    static std::pair<std::uintptr_t, std::uintptr_t> Key(const Collider2D* a, const Collider2D* b) {
        const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
        return x < y ? std::pair{x, y} : std::pair{y, x};
    }

    World& world_;
    std::unordered_set<std::pair<std::uintptr_t, std::uintptr_t>, PairHash> seen_;
};

// ---------------------------------------------------------------------------------------------
// World

World::World(Engine::Vec2 gravity)
    : world_(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))),
      listener_(std::make_unique<ContactListener>(*this)) {
    world_->SetContactListener(listener_.get());
}

World::~World() {
    // Colliders that outlive the world (objects torn down after it) must not touch its bodies.
    for (Collider2D* c : colliders_) {
        c->body_ = nullptr;
        c->world_ = nullptr;
    }
    world_->SetContactListener(nullptr);
    world_.reset();
}

void World::Simulate(float dt, int maxSteps) {
    if (!(dt > 0.f) || stepping_) return;
    accumulator_ += dt;
    // A frame of exactly one step must not lose it to rounding.
    constexpr float EPSILON = FIXED_STEP * 1e-3f;
    int steps = 0;
    while (accumulator_ + EPSILON >= FIXED_STEP && steps < maxSteps) {
        Step();
        accumulator_ -= FIXED_STEP;
        ++steps;
    }
    // Time beyond the step budget is dropped rather than carried into later frames.
    if (accumulator_ + EPSILON >= FIXED_STEP) accumulator_ = std::fmod(accumulator_, FIXED_STEP);
    if (accumulator_ < 0.f) accumulator_ = 0.f;
}

void World::Step() {
    if (stepping_) return;  // a callback asking for a step inside a step
    stepping_ = true;
    SyncStaticBodies();
    world_->Step(FIXED_STEP, 8, 3);
    SyncDynamicBodies();
    DeliverContacts();
    stepping_ = false;
    for (b2Body* body : deadBodies_) world_->DestroyBody(body);
    deadBodies_.clear();
}

void World::SetGravity(Engine::Vec2 gravityPixels) {
    world_->SetGravity(ToMetres(gravityPixels));
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

Engine::Vec2 World::Gravity() const {
    return ToCanvas(world_->GetGravity());
}

size_t World::BodyCount() const {
    return static_cast<size_t>(world_->GetBodyCount());
}

void World::Register(Collider2D& c) {
    if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
}

void World::Unregister(Collider2D& c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    // Contacts still waiting for delivery no longer name this collider.
    for (auto& [a, b] : contacts_) {
        if (a == &c || b == &c) a = b = nullptr;
    }
}

void World::SyncStaticBodies() {
    // Nothing below changes an object's rectangle, so each object is checked once.
    const Engine::GeometryPass pass;
    for (Collider2D* c : colliders_) {
        b2Body* body = c->body_;
        if (!body) continue;
        const Engine::GameObject& o = c->Object();

        // An object whose geometry is as it was at the last sync has not been moved, turned or
        // resized by code (resting and sleeping bodies are the common case): unless the collider's
        // own size fields changed, only its trigger flag may have.
        const Engine::Vec2 scale = c->ShapeScale();
        if (o.GeometryStamp() == c->syncedStamp_ && scale.x == c->builtScale_.x &&
            scale.y == c->builtScale_.y) {
            if (b2Fixture* f = body->GetFixtureList(); f && f->IsSensor() != c->isTrigger) {
                for (; f; f = f->GetNext()) f->SetSensor(c->isTrigger);
                body->SetAwake(true);
            }
            continue;
        }

        // Sizes and the trigger flag that code changed since the shape was made.
        const Engine::Vec2 size = c->ShapeSize();
        if (std::fabs(size.x - c->builtSize_.x) > SIZE_TOLERANCE ||
            std::fabs(size.y - c->builtSize_.y) > SIZE_TOLERANCE) {
            c->BuildShape();
        } else if (b2Fixture* f = body->GetFixtureList(); f && f->IsSensor() != c->isTrigger) {
            for (; f; f = f->GetNext()) f->SetSensor(c->isTrigger);
            body->SetAwake(true);
        }

        const Engine::Vec2 pos = o.WorldPosition();
        const float angle = WorldAngle(o);
        if (body->GetType() == b2_dynamicBody) {
            // Dynamic bodies own their objects' placement, unless code moved the object since.
            const bool moved = std::fabs(pos.x - c->syncedPos_.x) > POSITION_TOLERANCE ||
                               std::fabs(pos.y - c->syncedPos_.y) > POSITION_TOLERANCE;
            const bool turned = std::fabs(AngleDelta(angle, c->syncedAngle_)) > ANGLE_TOLERANCE;
            if (moved || turned) {
                body->SetTransform(ToMetres(pos), turned ? angle : body->GetAngle());
                body->SetAwake(true);
                c->syncedPos_ = pos;
                c->syncedAngle_ = angle;
            }
        } else {
            const Engine::Vec2 bodyPos = ToCanvas(body->GetPosition());
            const bool moved = std::fabs(pos.x - bodyPos.x) > POSITION_TOLERANCE ||
                               std::fabs(pos.y - bodyPos.y) > POSITION_TOLERANCE ||
                               std::fabs(AngleDelta(angle, body->GetAngle())) > ANGLE_TOLERANCE;
            if (moved) {
                body->SetTransform(ToMetres(pos), angle);
                // Awake, so that contacts with resting bodies at the new place are found.
                body->SetAwake(true);
                c->syncedPos_ = pos;
                c->syncedAngle_ = angle;
            }
        }
        c->syncedStamp_ = o.GeometryStamp();
    }
}

void World::SyncDynamicBodies() {
    for (Collider2D* c : colliders_) {
        b2Body* body = c->body_;
        if (!body || body->GetType() != b2_dynamicBody || !body->IsAwake()) continue;
        Engine::GameObject& o = c->Object();
        // Keep what the object now says, so that rounding is not taken for a move by code.
        const Engine::GameObject::WorldPose pose =
            o.SetWorldPose(ToCanvas(body->GetPosition()), body->GetAngle());
        c->syncedPos_ = pose.position;
        c->syncedAngle_ = pose.radians;
        c->syncedStamp_ = pose.stamp;
    }
}

void World::DeliverContacts() {
    listener_->Clear();
    // Callbacks may destroy objects, disable colliders or remove bodies: every call re-checks the
    // pair, which Unregister clears when either collider goes away.
    for (size_t i = 0; i < contacts_.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            for (size_t k = 0;; ++k) {
                Collider2D* a = contacts_[i].first;
                Collider2D* b = contacts_[i].second;
                if (!a || !b || !Live(a->Object()) || !Live(b->Object())) break;
                Engine::GameObject& self = (side == 0 ? a : b)->Object();
                Engine::GameObject& other = (side == 0 ? b : a)->Object();
                const auto& components = self.Components();
                if (k >= components.size()) break;
                // A failing handler is logged; the others and later steps still run.
                try {
                    components[k]->OnCollisionEnter2D(other);
                } catch (const std::exception& e) {
                    Engine::Log::Error(self.Path() + ": OnCollisionEnter2D failed: " + e.what());
                } catch (...) {
                    Engine::Log::Error(self.Path() + ": OnCollisionEnter2D failed");
                }
            }
        }
    }
    contacts_.clear();
}

// ---------------------------------------------------------------------------------------------
// Rigidbody2D

void Rigidbody2D::Awake() {
    for (const auto& comp : Object().Components()) {
        auto* c = Engine::GameObject::As<Collider2D>(comp.get());
        if (c && c->body_ && c->body_->GetType() != b2_dynamicBody) {
            c->DestroyBody();
            c->CreateBody();
        }
    }
}

void Rigidbody2D::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    gravityScale = reader.Get<float>(fields, "gravityScale", gravityScale);
    density = reader.Get<float>(fields, "density", density);
    friction = reader.Get<float>(fields, "friction", friction);
    restitution = reader.Get<float>(fields, "restitution", restitution);
    linearDamping = reader.Get<float>(fields, "linearDamping", linearDamping);
    if (fields.contains("velocity")) velocity = reader.Vec2Value(fields.at("velocity"), "velocity");
}

// ---------------------------------------------------------------------------------------------
// Collider2D

Collider2D::~Collider2D() {
    DestroyBody();
}

void Collider2D::Awake() {
    if (ActiveAndEnabled()) CreateBody();
}

void Collider2D::OnEnable() {
    CreateBody();
}

void Collider2D::OnDisable() {
    DestroyBody();
}

void Collider2D::OnDestroy() {
    DestroyBody();
}

bool Collider2D::IsDynamic() const {
    return body_ && body_->GetType() == b2_dynamicBody;
}

void Collider2D::CreateBody() {
    if (body_) return;
    Engine::Scene* scene = Object().GetScene();
    if (!scene) return;
    World& world = scene->Physics();
    if (world.world_->IsLocked()) return;

    const Engine::GameObject& o = Object();
    const Rigidbody2D* rb = o.GetComponent<Rigidbody2D>();
    const Engine::Vec2 pos = o.WorldPosition();
    const float angle = WorldAngle(o);

    b2BodyDef def;
    def.type = rb ? b2_dynamicBody : b2_kinematicBody;
    def.position = ToMetres(pos);
    def.angle = angle;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    if (rb) {
        def.gravityScale = rb->gravityScale;
        def.linearDamping = rb->linearDamping;
        def.linearVelocity = ToMetres(rb->velocity);
    }
    world_ = &world;
    body_ = world.world_->CreateBody(&def);
    syncedPos_ = pos;
    syncedAngle_ = angle;
    syncedStamp_ = 0;
    BuildShape();
    world.Register(*this);
}

void Collider2D::BuildShape() {
    if (!body_) return;
    while (b2Fixture* f = body_->GetFixtureList()) body_->DestroyFixture(f);
    // Colliders without a rigid body have the default friction and no bounce of their own, so the
    // moving body's material decides (Box2D mixes restitution by maximum).
    if (const Rigidbody2D* rb = Object().GetComponent<Rigidbody2D>()) {
        AddShape(*body_, rb->density, rb->friction, rb->restitution);
    } else {
        const Rigidbody2D defaults;
        AddShape(*body_, defaults.density, defaults.friction, 0.f);
    }
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        f->SetSensor(isTrigger);
        f->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(this);
    }
    body_->SetAwake(true);
    builtSize_ = ShapeSize();
    builtScale_ = ShapeScale();
}

void Collider2D::DestroyBody() {
    if (!body_ || !world_) {
        body_ = nullptr;
        world_ = nullptr;
        return;
    }
    World& world = *world_;
    world.Unregister(*this);
    if (world.stepping_ || world.world_->IsLocked()) {
        // Removed once the step has ended; until then nothing may reach this collider through it.
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
        body_->GetUserData().pointer = 0;
        world.deadBodies_.push_back(body_);
    } else {
        world.world_->DestroyBody(body_);
    }
    body_ = nullptr;
    world_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// BoxCollider2D

void BoxCollider2D::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    if (fields.contains("sizeScale")) sizeScale = reader.Vec2Value(fields.at("sizeScale"), "sizeScale");
    isTrigger = reader.Get<bool>(fields, "isTrigger", isTrigger);
}

Engine::Vec2 BoxCollider2D::ShapeSize() const {
    const Engine::Vec2 size = AbsScaledSize(Object());
    return {size.x * std::fabs(sizeScale.x), size.y * std::fabs(sizeScale.y)};
}

void Collider2D::AttachFixture(b2Body& body, const b2Shape& shape, float density, float friction,
                               float restitution) const {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    def.isSensor = isTrigger;
    body.CreateFixture(&def);
}

void BoxCollider2D::AddShape(b2Body& body, float density, float friction, float restitution) {
    const Engine::Vec2 size = ShapeSize();
    b2PolygonShape shape;
    shape.SetAsBox(std::max(size.x * 0.5f / PIXELS_PER_METRE, MIN_HALF_EXTENT),
                   std::max(size.y * 0.5f / PIXELS_PER_METRE, MIN_HALF_EXTENT), CentreOffset(Object()), 0.f);
    AttachFixture(body, shape, density, friction, restitution);
}

// ---------------------------------------------------------------------------------------------
// CircleCollider2D

void CircleCollider2D::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    radiusScale = reader.Get<float>(fields, "radiusScale", radiusScale);
    isTrigger = reader.Get<bool>(fields, "isTrigger", isTrigger);
}

Engine::Vec2 CircleCollider2D::ShapeSize() const {
    const Engine::Vec2 size = AbsScaledSize(Object());
    const float diameter = std::min(size.x, size.y) * std::fabs(radiusScale);
    return {diameter, diameter};
}

void CircleCollider2D::AddShape(b2Body& body, float density, float friction, float restitution) {
    b2CircleShape shape;
    shape.m_radius = std::max(ShapeSize().x * 0.5f / PIXELS_PER_METRE, MIN_HALF_EXTENT);
    shape.m_p = CentreOffset(Object());
    AttachFixture(body, shape, density, friction, restitution);
}

}  // namespace Physics
