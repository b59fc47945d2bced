// One physics step of the juice stream at its worst: 300 live drops in the glass's funnel, the
// surface swallowing those that reach it and the spawner topping the stream up again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Physics2D.h"
#include "platform/storage/PreferenceStore.h"

namespace {

using Engine::GameObject;
using Engine::Vec2;

// Put on the surface at the funnel's foot: each collision that begins there is counted and the
// other object destroyed.
class Swallow : public Engine::Component {
  public:
    int swallowed = 0;
    void OnCollisionEnter2D(GameObject& other) override {
        ++swallowed;
        // This runs inside the physics step, so the drop is only marked here; it stays a child of
        // the spawner until Frame calls FlushDestroyed after the step.
        GetScene().Destroy(other);
    }
};

class FunnelStream {
  public:
    static constexpr size_t LIVE_DROPS = 300;

    FunnelStream() {
        std::string pattern = (std::filesystem::temp_directory_path() / "blendora-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
        assets_ = std::make_unique<Engine::Assets>(folder_);
        prefs_ = Storage::PreferenceStore::Open(folder_);
        data_ = std::make_unique<Storage::DataFolder>(folder_);
        runtime_ = std::make_unique<Engine::Runtime>(*assets_, *prefs_, *data_);
        scene_ = std::make_unique<Engine::Scene>(*runtime_, "bench", 0);
        scene_->AwakeAll();

        // The walls lean inwards: 680 px apart at y 1300, 360 px at y 300. The surface below spans
        // x 140 to 940, wider than that gap, so drops leaving the funnel land on it.
        SlantedWall({360, 300}, {200, 1300});
        SlantedWall({720, 300}, {880, 1300});
        GameObject& surface = Place("Surface", {540, 300}, {800, 20}, 0.f);
        surface.AddComponent<Physics::BoxCollider2D>();
        swallow_ = &surface.AddComponent<Swallow>();

        spawner_ = &Place("Spawner", {540, 1500}, {100, 100}, 0.f);
        // The template stays outside the scene; Frame instantiates each drop from it, collider and
        // rigid body included.
        template_.rect.sizeDelta = {24, 24};
        template_.AddComponent<Physics::Rigidbody2D>();
        template_.AddComponent<Physics::CircleCollider2D>();

        // Fill the funnel and let the stream settle into its steady flow.
        for (int i = 0; i < 240; ++i) Frame();
    }

    ~FunnelStream() {
        // The scene was built on the runtime, and the runtime on the assets, preferences and data
        // folder, so they go in that order, before the folder is deleted.
        scene_.reset();
        runtime_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // One frame: top the stream up to its size, step, then remove the swallowed drops.
    void Frame() {
        // The last frame's flush has already removed the swallowed drops, so the count holds live
        // ones only. The first call creates all 300, later calls just the shortfall.
        while (spawner_->ChildCount() < LIVE_DROPS) {
            GameObject& drop = scene_->Instantiate(template_, *spawner_);
            // New drops cycle through twelve rows 40 px apart, y 1500 to 1940, so a large batch
            // doesn't start at one height.
            const float row = static_cast<float>(spawned_++ % 12);
            drop.SetWorldPosition({540.f + offset_(random_), 1500.f + row * 40.f});
            drop.rect.sizeDelta = drop.rect.sizeDelta * scale_(random_);
        }
        scene_->Physics().Step();
        scene_->FlushDestroyed();
    }

    // Read after Frame, this excludes drops swallowed in that step: with 4 gone it gives 296, not
    // 300.
    size_t LiveDrops() const { return spawner_->ChildCount(); }
    int Swallowed() const { return swallow_->swallowed; }

  private:
    GameObject& Place(const std::string& name, Vec2 pos, Vec2 size, float rotation) {
        GameObject& o = scene_->Root().CreateChild(name);
        o.rect.sizeDelta = size;
        o.rect.rotation = rotation;
        o.SetWorldPosition(pos);
        return o;
    }
    void SlantedWall(Vec2 bottom, Vec2 top) {
        const Vec2 d = top - bottom;
        // The box's long side is turned along the wall. For the left wall d is (-160, 1000), about
        // 99 degrees and 1013 px long; the extra 20 px carries it 10 px past each end.
        const float degrees = std::atan2(d.y, d.x) * 180.f / 3.14159265f;
        Place("Wall", (bottom + top) * 0.5f, {d.Length() + 20.f, 20.f}, degrees)
            .AddComponent<Physics::BoxCollider2D>();
    }

    std::string folder_;
    std::unique_ptr<Engine::Assets> assets_;
    std::unique_ptr<Storage::PreferenceStore> prefs_;
    std::unique_ptr<Storage::DataFolder> data_;
    std::unique_ptr<Engine::Runtime> runtime_;
    std::unique_ptr<Engine::Scene> scene_;
    GameObject template_{"Drop"};
    GameObject* spawner_ = nullptr;
    Swallow* swallow_ = nullptr;
    std::mt19937 random_{11};
    std::uniform_real_distribution<float> offset_{-250.f, 250.f};
    std::uniform_real_distribution<float> scale_{1.f, 2.f};
    int spawned_ = 0;
};

void BM_PhysicsStepFunnel300Drops(benchmark::State& state) {
    FunnelStream stream;
    // The settling frames in the constructor have already swallowed drops, so only the difference
    // from here counts.
    const int before = stream.Swallowed();
    double live = 0;
    for (auto _ : state) {
        // The timing covers the whole frame: topping up and flushing as well as the step.
        stream.Frame();
        live += static_cast<double>(stream.LiveDrops());
    }
    state.counters["live_drops"] = benchmark::Counter(live / static_cast<double>(state.iterations()));
    state.counters["swallowed_per_step"] = benchmark::Counter(
        static_cast<double>(stream.Swallowed() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepFunnel300Drops)->Unit(benchmark::kMicrosecond);

}  // namespace
