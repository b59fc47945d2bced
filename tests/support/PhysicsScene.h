#pragma once
// A live scene with a physics world for the physics tests, and helpers that build bodies in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Physics2D.h"
#include "platform/storage/PreferenceStore.h"

namespace PhysicsTest {

// Notes every first contact of its object; `onHit` may act on the scene from inside the callback.
class ContactLog : public Engine::Component {
  public:
    std::vector<std::string> hits;
    std::function<void(Engine::GameObject& self, Engine::GameObject& other)> onHit;
    void OnCollisionEnter2D(Engine::GameObject& other) override {
        hits.push_back(other.name);
        if (onHit) onHit(Object(), other);
    }
};

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "blendora-physics-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

class PhysicsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.Path().empty());
        assets_ = std::make_unique<Engine::Assets>(folder_.Path());
        prefs_ = Storage::PreferenceStore::Open(folder_.Path());
        ASSERT_TRUE(prefs_);
        data_ = std::make_unique<Storage::DataFolder>(folder_.Path());
        runtime_ = std::make_unique<Engine::Runtime>(*assets_, *prefs_, *data_);
        NewScene(true);
    }

    // Replaces the scene; a scene that is not live yet awakes when it is built (SceneReader).
    void NewScene(bool live) {
        scene_.reset();
        scene_ = std::make_unique<Engine::Scene>(*runtime_, "physics", 0);
        if (live) scene_->AwakeAll();
    }
    void TearDown() override {
        scene_.reset();
        runtime_.reset();
    }

    Engine::Scene& Scene() { return *scene_; }
    Engine::Assets& Assets() { return *assets_; }
    Engine::Runtime& Runtime() { return *runtime_; }
    Physics::World& World() { return scene_->Physics(); }

    // An object under `parent` (the scene root by default) placed with its pivot at `pos`.
    Engine::GameObject& Place(const std::string& name, Engine::Vec2 pos, Engine::Vec2 size,
                              float rotation = 0.f, Engine::GameObject* parent = nullptr) {
        Engine::GameObject& o = (parent ? *parent : scene_->Root()).CreateChild(name);
        o.rect.sizeDelta = size;
        o.rect.rotation = rotation;
        o.SetWorldPosition(pos);
        return o;
    }

    // A collider that only code moves.
    Engine::GameObject& Wall(const std::string& name, Engine::Vec2 pos, Engine::Vec2 size,
                             float rotation = 0.f, bool trigger = false) {
        Engine::GameObject& o = Place(name, pos, size, rotation);
        auto collider = std::make_unique<Physics::BoxCollider2D>();
        collider->isTrigger = trigger;
        o.Attach(std::move(collider));
        return o;
    }

    // A falling box or ball.
    Engine::GameObject& Drop(const std::string& name, Engine::Vec2 pos, Engine::Vec2 size,
                             bool circle = false, Physics::Rigidbody2D settings = {}) {
        Engine::GameObject& o = Place(name, pos, size);
        o.AddComponent<Physics::Rigidbody2D>(settings);
        if (circle)
            o.AddComponent<Physics::CircleCollider2D>();
        else
            o.AddComponent<Physics::BoxCollider2D>();
        return o;
    }

    // Runs whole frames of 1/60 s: physics, then the end-of-frame destruction.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            World().Simulate(Physics::FIXED_STEP);
            scene_->FlushDestroyed();
        }
    }

    static Physics::Collider2D& ColliderOf(const Engine::GameObject& o) {
        auto* c = o.GetComponent<Physics::Collider2D>();
        EXPECT_NE(c, nullptr) << o.name;
        return *c;
    }

  private:
    TempFolder folder_;
    std::unique_ptr<Engine::Assets> assets_;
    std::unique_ptr<Storage::PreferenceStore> prefs_;
    std::unique_ptr<Storage::DataFolder> data_;
    std::unique_ptr<Engine::Runtime> runtime_;
    std::unique_ptr<Engine::Scene> scene_;
};

}  // namespace PhysicsTest
