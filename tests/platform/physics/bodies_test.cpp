// Bodies: how they fall, rest, follow their objects and are copied.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/PhysicsScene.h"

namespace PhysicsTest {
namespace {

using Engine::Vec2;
using Physics::FIXED_STEP;

// These tests put objects in a physics scene, step the world and compare where the objects end up
// with hand-worked positions or with the Box2D body behind the collider. Objects are placed in
// canvas units and degrees while Box2D holds metres and radians, so values read from a body are
// converted by PIXELS_PER_METRE or pi. Most tests step through Frames, where one frame is one
// fixed step; StepBudget calls Simulate itself to choose the frame times. Many switch gravity off
// so that any movement left has a single cause.
class Bodies : public PhysicsScene {};

TEST_F(Bodies, BoxFallsOntoFloorAndStaysThere) {
    Engine::GameObject& floor = Wall("Floor", {540, 200}, {1000, 40});
    Engine::GameObject& box = Drop("Box", {500, 1400}, {60, 60});
    ASSERT_TRUE(ColliderOf(box).IsDynamic());
    ASSERT_FALSE(ColliderOf(floor).IsDynamic());

    Frames(30);
    EXPECT_LT(box.WorldPosition().y, 1300.f) << "falls and its object follows the body";
    Frames(150);

    // Resting on the floor's top (220) with its half height (30) above it.
    EXPECT_NEAR(box.WorldPosition().y, 250.f, 3.f);
    EXPECT_NEAR(box.WorldPosition().x, 500.f, 0.5f);
    EXPECT_NEAR(box.rect.rotation, 0.f, 0.5f);
    // This speed is in metres per second, straight from Box2D, so the tolerance is not in canvas
    // units.
    EXPECT_NEAR(ColliderOf(box).Body()->GetLinearVelocity().Length(), 0.f, 1e-3f);
    EXPECT_NEAR(floor.WorldPosition().y, 200.f, 1e-3f) << "the floor is not pushed";
}

TEST_F(Bodies, GravityIsSetAndReadInCanvasUnits) {
    // Three times earth's gravity, pointing down the canvas, where y grows upwards.
    EXPECT_NEAR(World().Gravity().y, -9.81f * 3.f * Physics::PIXELS_PER_METRE, 0.01f);
    World().SetGravity({0.f, -1000.f});
    EXPECT_NEAR(World().Gravity().x, 0.f, 1e-4f);
    EXPECT_NEAR(World().Gravity().y, -1000.f, 1e-3f);
}

// Free flight over one second: the displacement of a body under the world's gravity (canvas units)
// with the rigid body's settings, integrated the way a fixed-step solver does.
struct FlightCase {
    const char* name;
    Vec2 gravity;
    float gravityScale;
    Vec2 velocity;
    float linearDamping;
};

class Flight : public Bodies, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(Flight, FollowsGravityAndInitialVelocity) {
    const FlightCase& c = GetParam();
    World().SetGravity(c.gravity);
    Physics::Rigidbody2D settings;
    settings.gravityScale = c.gravityScale;
    settings.velocity = c.velocity;
    settings.linearDamping = c.linearDamping;
    Engine::GameObject& ball = Drop("Ball", {540, 1500}, {20, 20}, true, settings);

    const int steps = 60;
    Frames(steps);

    // Semi-implicit Euler with Box2D's damping factor 1 / (1 + h * c) per step.
    const float damp = 1.f / (1.f + FIXED_STEP * c.linearDamping);
    Vec2 v = c.velocity, p{540, 1500};
    for (int i = 0; i < steps; ++i) {
        // Velocity changes before position, and damping applies after gravity. With gravity -1000
        // from rest, 60 steps fall 1000 / 3600 * (1 + 2 + ... + 60) = 508.3 units, not the 500 of
        // the continuous formula; that gap is far beyond the 0.5 tolerance, so the loop must keep
        // this order.
        v = (v + c.gravity * (c.gravityScale * FIXED_STEP)) * damp;
        p = p + v * FIXED_STEP;
    }
    EXPECT_NEAR(ball.WorldPosition().x, p.x, 0.5f);
    EXPECT_NEAR(ball.WorldPosition().y, p.y, 0.5f);
}

// The lambda turns each case's name into the end of its test name, as in
// Cases/Flight.FollowsGravityAndInitialVelocity/damped, so names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, Flight,
                         ::testing::Values(FlightCase{"default_scale", {0, -1000}, 1.f, {0, 0}, 0.f},
                                           FlightCase{"half_gravity", {0, -1000}, 0.5f, {0, 0}, 0.f},
                                           FlightCase{"no_gravity", {0, -1000}, 0.f, {0, 0}, 0.f},
                                           FlightCase{"thrown_sideways", {0, -1000}, 1.f, {300, 200}, 0.f},
                                           FlightCase{"damped", {0, -1000}, 1.f, {300, 0}, 2.f},
                                           FlightCase{"sideways_gravity", {500, 0}, 1.f, {0, 0}, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The world runs fixed steps for the time it is given, at most the step budget per call; time beyond
// the budget is dropped, not run in later calls.
struct BudgetCase {
    const char* name;
    // Times handed to Simulate one after the other, in seconds.
    std::vector<float> frames;
    int maxSteps;
    // The total over all the calls, not per call.
    int expectedSteps;
};

class StepBudget : public Bodies, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(StepBudget, RunsFixedStepsForTheTimeGiven) {
    const BudgetCase& c = GetParam();
    // Without gravity or damping the ball keeps its speed, so the distance covered counts the
    // steps.
    World().SetGravity({0, 0});
    Physics::Rigidbody2D settings;
    settings.velocity = {600.f, 0.f};  // 10 canvas units per step
    Engine::GameObject& ball = Drop("Ball", {100, 1000}, {20, 20}, true, settings);

    for (float dt : c.frames) World().Simulate(dt, c.maxSteps);

    const float perStep = 600.f * FIXED_STEP;
    // In cap_drops_the_rest, 0.51 s would hold 30 steps but only 4 run, and the next frame adds
    // one: the ball goes from 100 to 150, which reads as 5 steps.
    EXPECT_NEAR((ball.WorldPosition().x - 100.f) / perStep, static_cast<float>(c.expectedSteps), 0.01f);
}

// A remainder shorter than a step does carry over: ten frames of a fifth of a step make two steps.
// Zero and negative times run none.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepBudget,
    ::testing::Values(BudgetCase{"one_frame_one_step", std::vector<float>(60, FIXED_STEP), 4, 60},
                      BudgetCase{"half_frames", std::vector<float>(120, FIXED_STEP / 2), 4, 60},
                      BudgetCase{"long_frame_capped", {0.51f}, 4, 4},
                      BudgetCase{"cap_drops_the_rest", {0.51f, FIXED_STEP}, 4, 5},
                      BudgetCase{"larger_budget", {0.1f}, 10, 6},
                      BudgetCase{"paused", {0.f, 0.f, -1.f}, 4, 0},
                      BudgetCase{"short_frames_add_up", std::vector<float>(10, FIXED_STEP / 5), 4, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, DropMovedByCodeAfterSpawningStartsThere) {
    World().SetGravity({0, 0});
    Engine::GameObject& spawner = Place("Spawner", {540, 1500}, {100, 100});
    Engine::GameObject template_("Drop");
    template_.rect.sizeDelta = {30, 30};
    template_.AddComponent<Physics::Rigidbody2D>();
    template_.AddComponent<Physics::CircleCollider2D>();

    Engine::GameObject& drop = Scene().Instantiate(template_, spawner);
    // The copy has its body before it is moved, so the move below must carry an existing body
    // along, or the next step would put the object back at the spawner.
    ASSERT_NE(ColliderOf(drop).Body(), nullptr);
    drop.SetWorldPosition({700, 900});
    Frames(1);
    EXPECT_NEAR(drop.WorldPosition().x, 700.f, 0.01f);
    EXPECT_NEAR(drop.WorldPosition().y, 900.f, 0.01f);

    // A falling body moved by code is taken along too, and keeps falling from there.
    World().SetGravity({0, -1000});
    Frames(5);
    // Five steps from rest fall about 4.2 units. The body keeps its speed through the move, so the
    // sixth step falls about 1.7 more, well inside the limit of twice the fallen distance.
    const float fallen = 900.f - drop.WorldPosition().y;
    EXPECT_GT(fallen, 0.f);
    drop.SetWorldPosition({300, 1200});
    Frames(1);
    EXPECT_NEAR(drop.WorldPosition().x, 300.f, 0.01f);
    EXPECT_LT(drop.WorldPosition().y, 1200.f);
    EXPECT_GT(drop.WorldPosition().y, 1200.f - 2 * fallen);
}

TEST_F(Bodies, BodyFollowsResizeByCode) {
    // The spawner scales each drop right after copying it; the shape takes the new size.
    Wall("Floor", {540, 200}, {1000, 40});
    Engine::GameObject& spawner = Place("Spawner", {540, 800}, {100, 100});
    Engine::GameObject template_("Drop");
    template_.rect.sizeDelta = {20, 20};
    template_.AddComponent<Physics::Rigidbody2D>();
    template_.AddComponent<Physics::CircleCollider2D>();

    Engine::GameObject& small = Scene().Instantiate(template_, spawner);
    small.SetWorldPosition({300, 800});
    Engine::GameObject& big = Scene().Instantiate(template_, spawner);
    big.SetWorldPosition({700, 800});
    // Only the rectangle is doubled, after the copy was made, so the circle's radius must go from
    // 10 to 20; both the resting height and the shape are checked.
    big.rect.sizeDelta = big.rect.sizeDelta * 2.f;

    Frames(180);
    EXPECT_NEAR(small.WorldPosition().y, 220.f + 10.f, 2.f);
    EXPECT_NEAR(big.WorldPosition().y, 220.f + 20.f, 2.f);
    EXPECT_NEAR(ColliderOf(big).Body()->GetFixtureList()->GetShape()->m_radius * Physics::PIXELS_PER_METRE,
                20.f, 0.01f);
}

// The collider's own size fields set by code on a body that rests (its object's rectangle unchanged):
// the shape takes the new size at the next step.
TEST_F(Bodies, ShapeFollowsItsSizeFieldsSetByCode) {
    Wall("Floor", {540, 200}, {1000, 40});
    Engine::GameObject& box = Drop("Box", {300, 400}, {40, 40});
    Engine::GameObject& ball = Drop("Ball", {700, 400}, {40, 40}, true);
    Engine::GameObject& wall = Wall("Wall", {540, 800}, {40, 40});
    Frames(240);  // both drops come to rest and sleep
    // The bodies must be asleep here, so that the test shows a size change reaching a body that is
    // no longer moving.
    ASSERT_FALSE(ColliderOf(box).Body()->IsAwake());

    // The scales multiply the 40-unit rectangle: the box becomes 120 wide, the ball gets a radius
    // of 60, and the static wall becomes 80 by 20.
    box.GetComponent<Physics::BoxCollider2D>()->sizeScale = {3.f, 3.f};
    ball.GetComponent<Physics::CircleCollider2D>()->radiusScale = 3.f;
    wall.GetComponent<Physics::BoxCollider2D>()->sizeScale = {2.f, 0.5f};
    Frames(1);

    // Takes the largest x among the polygon's corners, measured from the body's centre. The cast
    // is unchecked, so pass only objects with a box collider.
    const auto halfWidth = [](const Engine::GameObject& o) {
        const auto* shape =
            static_cast<const b2PolygonShape*>(ColliderOf(o).Body()->GetFixtureList()->GetShape());
        float maxX = 0.f;
        for (int i = 0; i < shape->m_count; ++i) maxX = std::max(maxX, shape->m_vertices[i].x);
        return maxX * Physics::PIXELS_PER_METRE;
    };
    EXPECT_NEAR(halfWidth(box), 60.f, 0.01f);
    EXPECT_NEAR(halfWidth(wall), 40.f, 0.01f);
    EXPECT_NEAR(ColliderOf(ball).Body()->GetFixtureList()->GetShape()->m_radius * Physics::PIXELS_PER_METRE,
                60.f, 0.01f);
    // Growing in place pushes the box 40 units into the floor (centre about 240, half height 60,
    // floor top 220), so the solver needs time to lift it out.
    Frames(120);
    // The grown box and ball rest on the floor by their new size.
    EXPECT_NEAR(box.WorldPosition().y, 220.f + 60.f, 2.f);
    EXPECT_NEAR(ball.WorldPosition().y, 220.f + 60.f, 2.f);
}

TEST_F(Bodies, RotationOfTheBodyIsWrittenRelativeToTheParent) {
    World().SetGravity({0, 0});
    Engine::GameObject& holder = Place("Holder", {540, 960}, {200, 200}, 30.f);
    // Its own rotation is 0 inside a parent turned by 30 degrees, so its world rotation is 30.
    Engine::GameObject& box = Place("Box", {540, 960}, {40, 40}, 0.f, &holder);
    box.AddComponent<Physics::Rigidbody2D>();
    box.AddComponent<Physics::BoxCollider2D>();
    b2Body* body = ColliderOf(box).Body();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetAngle(), 30.f * b2_pi / 180.f, 1e-4f)
        << "the body starts at the object's world rotation";

    body->SetAngularVelocity(b2_pi / 2);  // a quarter turn per second
    Frames(60);
    // Body at 30 + 90 degrees on the canvas; the object stores it relative to the 30-degree parent.
    EXPECT_NEAR(body->GetAngle() * 180.f / b2_pi, 120.f, 0.5f);
    // 120 degrees in the world less the parent's 30; storing the body's angle unchanged would turn
    // the box by 30 degrees too much.
    EXPECT_NEAR(box.rect.rotation, 90.f, 0.5f);
}

TEST_F(Bodies, ClonesGetTheirOwnBodies) {
    World().SetGravity({0, 0});
    Physics::Rigidbody2D settings;
    settings.velocity = {0.f, -120.f};
    Engine::GameObject& original = Drop("Original", {300, 1000}, {30, 30}, true, settings);
    ASSERT_EQ(World().BodyCount(), 1u);

    Engine::GameObject& copy = Scene().Instantiate(original, Scene().Root());
    EXPECT_EQ(World().BodyCount(), 2u);
    b2Body* a = ColliderOf(original).Body();
    b2Body* b = ColliderOf(copy).Body();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The fixture's user data leads back to its collider, and the copy's must name the copy's own
    // collider, not the original's.
    EXPECT_EQ(reinterpret_cast<Physics::Collider2D*>(b->GetFixtureList()->GetUserData().pointer),
              &ColliderOf(copy));
    EXPECT_NEAR(b->GetLinearVelocity().y * Physics::PIXELS_PER_METRE, -120.f, 1e-3f) << "settings are copied";

    // Moved 500 units away before the first step, so the two balls cannot touch and any difference
    // in their fall comes from the copying.
    copy.SetWorldPosition({800, 1000});
    Frames(30);
    EXPECT_NEAR(original.WorldPosition().x, 300.f, 0.01f) << "moving the copy leaves the original";
    EXPECT_NEAR(copy.WorldPosition().x, 800.f, 0.01f);
    EXPECT_NEAR(copy.WorldPosition().y, original.WorldPosition().y, 0.01f);

    // The body must go at once, without waiting for a step, and leave the copy's body alone.
    Scene().DestroyImmediate(original);
    EXPECT_EQ(World().BodyCount(), 1u);
    const float y = copy.WorldPosition().y;
    Frames(30);
    // 30 frames at 120 units per second are 60 units.
    EXPECT_NEAR(copy.WorldPosition().y, y - 60.f, 0.5f) << "the copy keeps simulating";
}

TEST_F(Bodies, InactiveObjectsHaveNoBody) {
    Engine::GameObject& box = Drop("Box", {540, 1500}, {40, 40});
    ASSERT_EQ(World().BodyCount(), 1u);

    box.SetActive(false);
    // The body is removed as soon as the object is switched off, with no frame in between.
    EXPECT_EQ(World().BodyCount(), 0u);
    EXPECT_EQ(ColliderOf(box).Body(), nullptr);
    Frames(10);
    EXPECT_NEAR(box.WorldPosition().y, 1500.f, 1e-3f);

    // Moved while it has no body, so the body made on activation must start from the object's
    // present position, not from where the old one was.
    box.SetWorldPosition({200, 1000});
    box.SetActive(true);
    ASSERT_EQ(World().BodyCount(), 1u);
    EXPECT_NEAR(ColliderOf(box).Body()->GetPosition().x * Physics::PIXELS_PER_METRE, 200.f, 1e-3f);

    ColliderOf(box).SetEnabled(false);
    EXPECT_EQ(World().BodyCount(), 0u) << "a disabled collider has no body either";
}

TEST_F(Bodies, RigidBodyAddedAfterTheColliderMakesItDynamic) {
    Engine::GameObject& o = Place("Late", {540, 1500}, {40, 40});
    o.AddComponent<Physics::BoxCollider2D>();
    ASSERT_FALSE(ColliderOf(o).IsDynamic());
    o.AddComponent<Physics::Rigidbody2D>();
    EXPECT_TRUE(ColliderOf(o).IsDynamic());
    // The collider already had a static body; becoming dynamic must not leave a second one behind.
    EXPECT_EQ(World().BodyCount(), 1u);
    Frames(10);
    EXPECT_LT(o.WorldPosition().y, 1500.f);
}

}  // namespace
}  // namespace PhysicsTest
