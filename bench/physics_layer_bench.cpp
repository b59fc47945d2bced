// The game's physics layer against a bare Box2D world holding the same bodies, shapes, walls and
// step settings, side by side in one run: drops in flight (falling freely), settled (a pile on the
// glass floor after ten seconds, still stirring) and asleep (the settled pile put to sleep, walls
// and all, as Box2D does once a pile is at rest).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Physics2D.h"
#include "platform/storage/PreferenceStore.h"

namespace {

using Clock = std::chrono::steady_clock;
using Engine::Vec2;
constexpr float PPM = Physics::PIXELS_PER_METRE;

struct Box {
    Vec2 centre, size;
};
struct Drop {
    Vec2 position;
    float diameter;
};

// A wide glass: floor and two walls, with the drops on a jittered grid above the floor.
struct Layout {
    std::vector<Box> walls{{{540.f, 190.f}, {1040.f, 20.f}},
                           {{30.f, 1800.f}, {20.f, 3200.f}},
                           {{1050.f, 1800.f}, {20.f, 3200.f}}};
    std::vector<Drop> drops;
    explicit Layout(int count) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> jitter(-4.f, 4.f), diameter(24.f, 48.f);
        constexpr int COLUMNS = 18;
        for (int i = 0; i < count; ++i) {
            const float x = 90.f + 52.f * static_cast<float>(i % COLUMNS) + jitter(random);
            const float y = 700.f + 52.f * static_cast<float>(i / COLUMNS) + jitter(random);
            drops.push_back({{x, y}, diameter(random)});
        }
    }
};

// The bare world: kinematic walls (the layer's bodies without a rigid body), dynamic circles with
// the rigid body defaults, the same gravity and step.
class BareWorld {
  public:
    explicit BareWorld(const Layout& layout) : world_(b2Vec2(0.f, -9.81f * 3.f)) {
        for (const Box& w : layout.walls) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position = {w.centre.x / PPM, w.centre.y / PPM};
            b2Body* body = world_.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(w.size.x * 0.5f / PPM, w.size.y * 0.5f / PPM, b2Vec2(0.f, 0.f), 0.f);
            b2FixtureDef f;
            f.shape = &shape;
            f.density = 1.f;
            f.friction = 0.1f;
            f.restitution = 0.f;
            body->CreateFixture(&f);
        }
        const Physics::Rigidbody2D rb;
        for (const Drop& d : layout.drops) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = {d.position.x / PPM, d.position.y / PPM};
            def.gravityScale = rb.gravityScale;
            def.linearDamping = rb.linearDamping;
            b2Body* body = world_.CreateBody(&def);
            b2CircleShape shape;
            shape.m_radius = d.diameter * 0.5f / PPM;
            b2FixtureDef f;
            f.shape = &shape;
            f.density = rb.density;
            f.friction = rb.friction;
            f.restitution = rb.restitution;
            body->CreateFixture(&f);
        }
    }
    void Step() { world_.Step(Physics::FIXED_STEP, 8, 3); }
    void Sleep() {
        for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext()) b->SetAwake(false);
    }
    int Awake() const {
        int n = 0;
        for (const b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody && b->IsAwake()) ++n;
        return n;
    }

  private:
    b2World world_;
};

// The same through the game's layer: objects with colliders in a scene, drops under a spawner
// inside the glass as the level scene nests them.
class LayerWorld {
  public:
    explicit LayerWorld(const Layout& layout) {
        assets_ = std::make_unique<Engine::Assets>(folder_.Path());
        prefs_ = Storage::PreferenceStore::Open(folder_.Path());
        data_ = std::make_unique<Storage::DataFolder>(folder_.Path());
        runtime_ = std::make_unique<Engine::Runtime>(*assets_, *prefs_, *data_);
        scene_ = std::make_unique<Engine::Scene>(*runtime_, "bench", 0);
        scene_->AwakeAll();
        Engine::GameObject& canvas = Stretch(scene_->Root(), "GameRoot");
        Engine::GameObject& glass = Stretch(canvas, "Glass");
        Engine::GameObject& spawner = Stretch(glass, "Spawner");
        for (const Box& w : layout.walls) {
            Engine::GameObject& o = glass.CreateChild("Wall");
            o.rect.sizeDelta = w.size;
            o.SetWorldPosition(w.centre);
            o.AddComponent<Physics::BoxCollider2D>();
        }
        for (const Drop& d : layout.drops) {
            Engine::GameObject& o = spawner.CreateChild("Drop");
            o.rect.sizeDelta = {d.diameter, d.diameter};
            o.SetWorldPosition(d.position);
            o.AddComponent<Physics::Rigidbody2D>();
            o.AddComponent<Physics::CircleCollider2D>();
        }
    }
    ~LayerWorld() {
        scene_.reset();
        runtime_.reset();
    }
    void Step() { scene_->Physics().Step(); }
    void Sleep() {
        for (b2Body* b = scene_->Physics().Native().GetBodyList(); b; b = b->GetNext()) b->SetAwake(false);
    }

  private:
    static Engine::GameObject& Stretch(Engine::GameObject& parent, const std::string& name) {
        Engine::GameObject& o = parent.CreateChild(name);
        o.rect.anchorMin = {0.f, 0.f};
        o.rect.anchorMax = {1.f, 1.f};
        o.rect.sizeDelta = {0.f, 0.f};
        return o;
    }
    Bench::ScratchFolder folder_;
    std::unique_ptr<Engine::Assets> assets_;
    std::unique_ptr<Storage::PreferenceStore> prefs_;
    std::unique_ptr<Storage::DataFolder> data_;
    std::unique_ptr<Engine::Runtime> runtime_;
    std::unique_ptr<Engine::Scene> scene_;
};

template <class W>
double TimeSteps(W& world, int steps) {
    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) world.Step();
    return Bench::Seconds(Clock::now() - start);
}

// range(0): drops; range(1): 0 in flight, 1 settled, 2 asleep.
void BM_PhysicsLayerVsBareBox2D(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    const bool settled = state.range(1) != 0;
    const bool asleep = state.range(1) == 2;
    const Layout layout(drops);
    const int steps = asleep ? 120 : settled ? 60 : 20;
    double bare = 0, layer = 0, awake = 0;
    for (auto _ : state) {
        BareWorld b(layout);
        LayerWorld l(layout);
        if (settled)
            for (int i = 0; i < 600; ++i) b.Step(), l.Step();
        if (asleep) b.Sleep(), l.Sleep();
        // Alternating halves, so that neither side always runs with the warmer cache.
        const double b1 = TimeSteps(b, steps / 2), l1 = TimeSteps(l, steps / 2);
        const double l2 = TimeSteps(l, steps - steps / 2), b2 = TimeSteps(b, steps - steps / 2);
        bare += b1 + b2;
        layer += l1 + l2;
        awake += b.Awake();
        state.SetIterationTime((l1 + l2) / steps);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_us"] = bare / n / steps * 1e6;
    state.counters["layer_us"] = layer / n / steps * 1e6;
    state.counters["awake"] = awake / n;
    Bench::Goal(state, layer / bare, "<=", 1.3, "ratio");
}
BENCHMARK(BM_PhysicsLayerVsBareBox2D)
    ->ArgsProduct({{50, 200, 800}, {0, 1, 2}})
    ->ArgNames({"drops", "state"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);

}  // namespace
