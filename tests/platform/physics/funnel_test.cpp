// A glass-like funnel: a stream of small drops must all reach the surface at its bottom.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "support/PhysicsScene.h"

namespace PhysicsTest {
namespace {

using Engine::GameObject;
using Engine::Vec2;

struct FunnelCase {
    const char* name;
    bool triggerSurface;
    float risePerDrop;  // canvas units the surface moves up per swallowed drop
};

class Funnel : public PhysicsScene, public ::testing::WithParamInterface<FunnelCase> {
  protected:
    // A slanted wall from `bottom` to `top`, a little longer than the gap so that corners close.
    void SlantedWall(const std::string& name, Vec2 bottom, Vec2 top) {
        const Vec2 d = top - bottom;
        const float length = d.Length() + 20.f;
        const float degrees = std::atan2(d.y, d.x) * 180.f / 3.14159265f;
        Wall(name, (bottom + top) * 0.5f, {length, 20.f}, degrees);
    }
};

TEST_P(Funnel, StreamOfDropsIsAllSwallowed) {
    const FunnelCase& c = GetParam();
    constexpr int DROPS = 200;

    // Walls narrowing from 680 to 360 canvas units wide, and the surface between their feet.
    SlantedWall("LeftWall", {360, 300}, {200, 900});
    SlantedWall("RightWall", {720, 300}, {880, 900});
    GameObject& surface = Wall("Surface", {540, 300}, {700, 20}, 0.f, c.triggerSurface);
    int swallowed = 0;
    surface.AddComponent<ContactLog>().onHit = [&](GameObject& self, GameObject& other) {
        ++swallowed;
        Scene().Destroy(other);
        self.SetWorldPosition(self.WorldPosition() + Vec2{0.f, c.risePerDrop});
    };

    // Drops are copied from a template under the spawner, then placed and scaled, as the game does.
    GameObject& spawner = Place("Spawner", {540, 1100}, {100, 100});
    GameObject dropTemplate("Drop");
    dropTemplate.rect.sizeDelta = {24, 24};
    dropTemplate.AddComponent<Physics::Rigidbody2D>();
    dropTemplate.AddComponent<Physics::CircleCollider2D>();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> offset(-300.f, 300.f), scale(1.f, 2.f);

    int spawned = 0, frames = 0;
    const int frameLimit = DROPS + 5 * 60;  // the stream, then five more seconds
    while (swallowed < DROPS && frames < frameLimit) {
        if (spawned < DROPS) {
            GameObject& drop = Scene().Instantiate(dropTemplate, spawner);
            drop.SetWorldPosition({540.f + offset(random), 1100.f});
            drop.rect.sizeDelta = drop.rect.sizeDelta * scale(random);
            ++spawned;
        }
        Frames(1);
        ++frames;
    }

    EXPECT_EQ(swallowed, DROPS) << "after " << frames << " frames";
    EXPECT_EQ(World().BodyCount(), 3u) << "only the walls and the surface are left";
    EXPECT_EQ(spawner.ChildCount(), 0u);
    EXPECT_NEAR(surface.WorldPosition().y, 300.f + c.risePerDrop * DROPS, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Funnel,
                         ::testing::Values(FunnelCase{"solid_floor", false, 0.f},
                                           FunnelCase{"rising_trigger_surface", true, 1.f},
                                           FunnelCase{"rising_solid_surface", false, 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace PhysicsTest
