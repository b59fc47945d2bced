// The engine's frame loop drives the active scene's world.
#include <gtest/gtest.h>

#include <memory>

#include "support/PhysicsScene.h"

namespace PhysicsTest {
namespace {

using Engine::GameObject;

// Starts each test in the "glass" scene, which the factory builds anew on every load: a floor and
// three drops above it. The `swallowed` counter belongs to the fixture and not to the scene, so it
// keeps its value when the scene is reloaded.
class FrameLoop : public PhysicsScene {
  protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        Runtime().SetBuildScenes({"glass"});
        // Has to be set before LoadSceneNow below, which gets its scene from this factory.
        Runtime().SetSceneFactory([this](Engine::Runtime& rt, const std::string& name, int index) {
            auto scene = std::make_unique<Engine::Scene>(rt, name, index);
            scene->AwakeAll();
            GameObject& floor = scene->Root().CreateChild("Floor");
            floor.rect.sizeDelta = {1000, 40};
            floor.SetWorldPosition({540, 200});
            floor.AddComponent<Physics::BoxCollider2D>();
            floor.AddComponent<ContactLog>().onHit = [this](GameObject& self, GameObject& other) {
                ++swallowed;
                self.GetScene()->Destroy(other);
            };
            // The drops are 240 units apart and 40 wide, so they fall without touching each other.
            // Their lower edges start at 1180 and the floor's top is at 200 + 20 = 220.
            for (float x : {300.f, 540.f, 780.f}) {
                GameObject& drop = scene->Root().CreateChild("Drop");
                drop.rect.sizeDelta = {40, 40};
                drop.SetWorldPosition({x, 1200});
                drop.AddComponent<Physics::Rigidbody2D>();
                drop.AddComponent<Physics::CircleCollider2D>();
            }
            return scene;
        });
        ASSERT_TRUE(Runtime().LoadSceneNow("glass"));
    }
    Physics::World& Active() { return Runtime().ActiveScene()->Physics(); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Runtime().Tick(1.0 / 60.0);
    }
    int swallowed = 0;
};

TEST_F(FrameLoop, FramesStepPhysicsAndRemoveSwallowedDrops) {
    // The floor counts too, although it has no Rigidbody2D: its collider alone gives it a body.
    ASSERT_EQ(Active().BodyCount(), 4u);
    Ticks(90);
    EXPECT_EQ(swallowed, 3);
    EXPECT_EQ(Active().BodyCount(), 1u);
    EXPECT_EQ(Runtime().ActiveScene()->Root().ChildCount(), 1u) << "the drops' objects are gone at frame end";
}

TEST_F(FrameLoop, PausedTimeStopsTheWorld) {
    Runtime().Time().SetTimeScale(0.f);
    Ticks(90);
    EXPECT_EQ(swallowed, 0);
    GameObject* drop = Runtime().ActiveScene()->Find("Drop");
    ASSERT_NE(drop, nullptr);
    EXPECT_NEAR(drop->WorldPosition().y, 1200.f, 1e-3f);
    Runtime().Time().SetTimeScale(1.f);
    // The same 90 ticks that changed nothing at scale 0 now bring the drops down, so the pause
    // held the world without breaking it.
    Ticks(90);
    EXPECT_EQ(swallowed, 3);
}

TEST_F(FrameLoop, SceneReloadedWhileBodiesFlyStartsAFreshWorld) {
    Ticks(20);  // drops in the air
    // Index 0 is "glass", the only build scene. Unlike LoadSceneNow, this load is given a tick to
    // take effect before anything is checked.
    Runtime().LoadScene(0);
    Ticks(1);
    EXPECT_EQ(Runtime().SceneLoads(), 2);
    // Four and not eight: the bodies of the replaced scene are not carried over.
    EXPECT_EQ(Active().BodyCount(), 4u);
    Ticks(90);
    EXPECT_EQ(swallowed, 3) << "only the new scene's drops landed; the old ones went with their world";
}

}  // namespace
}  // namespace PhysicsTest
