// Bodies and colliders described in scene files.
#include <box2d/box2d.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "platform/engine/SceneReader.h"
#include "support/PhysicsScene.h"

namespace PhysicsTest {
namespace {

using Engine::GameObject;
using Json = nlohmann::ordered_json;
using Physics::PIXELS_PER_METRE;
using ::testing::ElementsAre;

// Writes scenes as JSON, has the engine's reader build them, and then looks at the Box2D bodies
// behind the colliders. Box2D works in metres, so lengths and speeds read from it are multiplied
// by PIXELS_PER_METRE before they are compared with the canvas units of the JSON.
class SceneData : public PhysicsScene {
  protected:
    void Build(const Json& objects) {
        Engine::ComponentRegistry registry = Engine::ComponentRegistry::WithEngineComponents();
        // ContactLog belongs to the tests, so the registry needs this name before the reader meets
        // it in a "type" field.
        registry.Register<ContactLog>("ContactLog");
        // Comes before the reader, which is handed the current Scene() and fills it.
        NewScene(false);
        Engine::SceneReader reader(Scene(), Assets(), registry, "physics.json");
        reader.Build(Json{{"name", "physics"}, {"objects", objects}});
    }

    // Both anchors sit at (0, 0), so `size` is the object's full size and not a difference from a
    // stretched parent, and `pos` can be read as a canvas position.
    static Json Object(const std::string& name, std::array<float, 2> pos, std::array<float, 2> size,
                       Json components) {
        return Json{{"name", name},
                    {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pos", pos}, {"size", size}}},
                    {"components", std::move(components)}};
    }

    // Box2D widens a polygon's bounding box by b2_polygonRadius on every side, which is why the
    // expected values for boxes add that term to half the width.
    static float HalfWidth(b2Fixture* f) {
        const b2AABB box = f->GetAABB(0);
        return (box.upperBound.x - box.lowerBound.x) * 0.5f * PIXELS_PER_METRE;
    }
};

TEST_F(SceneData, FieldsReachTheBodies) {
    Build(Json::array({
        Object("Floor", {540, 200}, {1000, 40},
               Json::array({{{"type", "BoxCollider2D"}, {"sizeScale", {0.5, 1}}}})),
        Object("Gate", {540, 800}, {1000, 40},
               Json::array({{{"type", "BoxCollider2D"}, {"isTrigger", true}}, {{"type", "ContactLog"}}})),
        Object("Drop", {540, 1200}, {40, 60},
               Json::array({{{"type", "Rigidbody2D"},
                             {"gravityScale", 0.5},
                             {"density", 2.0},
                             {"friction", 0.3},
                             {"restitution", 0.0},
                             {"linearDamping", 2.0},
                             {"velocity", {100, 0}}},
                            {{"type", "CircleCollider2D"}, {"radiusScale", 0.5}},
                            {{"type", "ContactLog"}}})),
    }));
    GameObject* floor = Scene().Find("Floor");
    GameObject* gate = Scene().Find("Gate");
    GameObject* drop = Scene().Find("Drop");
    ASSERT_TRUE(floor && gate && drop);
    // All three objects have a body, though only the drop has a Rigidbody2D.
    ASSERT_EQ(World().BodyCount(), 3u);

    b2Fixture* floorShape = ColliderOf(*floor).Body()->GetFixtureList();
    // The sizeScale of 0.5 narrows the floor from 1000 to 500 units, so half of it is 250.
    EXPECT_NEAR(HalfWidth(floorShape), 250.f + b2_polygonRadius * PIXELS_PER_METRE, 0.01f);
    EXPECT_FALSE(floorShape->IsSensor());
    EXPECT_TRUE(ColliderOf(*gate).Body()->GetFixtureList()->IsSensor());

    b2Body* body = ColliderOf(*drop).Body();
    ASSERT_EQ(body->GetType(), b2_dynamicBody);
    b2Fixture* dropShape = body->GetFixtureList();
    // The rect is 40 by 60, so the radius is 40 / 2 * 0.5 = 10; starting from the height would
    // give 15.
    EXPECT_NEAR(dropShape->GetShape()->m_radius * PIXELS_PER_METRE, 10.f, 1e-3f)
        << "half of the smaller side, halved";
    EXPECT_FLOAT_EQ(dropShape->GetDensity(), 2.f);
    EXPECT_FLOAT_EQ(dropShape->GetFriction(), 0.3f);
    EXPECT_FLOAT_EQ(dropShape->GetRestitution(), 0.f);
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 0.5f);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 2.f);
    // Read before a frame has run, because the linear damping of 2 slows the drop as soon as the
    // world steps.
    EXPECT_NEAR(body->GetLinearVelocity().x * PIXELS_PER_METRE, 100.f, 1e-3f);

    // Through the gate, onto the narrowed floor (its left end is at 290).
    Frames(240);
    // The gate is a trigger, so it reports the drop but lets it through. ElementsAre also demands
    // a single entry, however many frames the two overlap.
    EXPECT_THAT(gate->GetComponent<ContactLog>()->hits, ElementsAre("Drop"));
    // The damping limits the sideways flight to about 100 / 2 = 50 units, so the drop comes down
    // between x 540 and 590, well inside the narrowed floor.
    EXPECT_THAT(drop->GetComponent<ContactLog>()->hits, ElementsAre("Gate", "Floor"));
    // Floor centre 200, plus half its height 20, plus the drop's radius 10. The tolerance leaves
    // room for the small overlap or gap with which Box2D lets bodies rest.
    EXPECT_NEAR(drop->WorldPosition().y, 230.f, 2.f);
}

TEST_F(SceneData, DefaultsWhenFieldsAreAbsent) {
    Build(Json::array({Object("Drop", {540, 1200}, {40, 40},
                              Json::array({{{"type", "Rigidbody2D"}}, {{"type", "BoxCollider2D"}}}))}));
    GameObject* drop = Scene().Find("Drop");
    ASSERT_TRUE(drop);
    // The expected values come from a default-constructed component and not from literals, so the
    // test keeps passing when a default is changed on purpose and fails only when the reader
    // alters a field that the JSON leaves out.
    const Physics::Rigidbody2D defaults;
    b2Body* body = ColliderOf(*drop).Body();
    EXPECT_FLOAT_EQ(body->GetGravityScale(), defaults.gravityScale);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetFriction(), defaults.friction);
    EXPECT_FALSE(body->GetFixtureList()->IsSensor());
    EXPECT_NEAR(HalfWidth(body->GetFixtureList()), 20.f + b2_polygonRadius * PIXELS_PER_METRE, 0.01f);
}

// `fields` holds exactly one entry, because the test takes its first key as the name the error has
// to mention. `name` becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct BadField {
    const char* name;
    const char* type;
    Json fields;
};

class SceneDataErrors : public SceneData, public ::testing::WithParamInterface<BadField> {};

TEST_P(SceneDataErrors, MalformedFieldStopsTheBuildNamingIt) {
    const BadField& c = GetParam();
    Json component = c.fields;
    component["type"] = c.type;
    const std::string field = c.fields.begin().key();
    // FAIL returns from the test and does not throw, so the handler sees only what Build threw. An
    // exception of another type passes it by, and gtest reports that as a failure.
    try {
        Build(Json::array({Object("Body", {540, 1200}, {40, 40}, Json::array({component}))}));
        FAIL() << "accepted " << component.dump();
    } catch (const Engine::SceneError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(field));
    }
}

// nlohmann turns a braced list of pairs that start with a string into an object, so `{{"velocity",
// {1}}}` means {"velocity": [1]}, an array one number short of a vector. The other cases give
// text, a number or an array where the field needs something else.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDataErrors,
    ::testing::Values(BadField{"gravity_scale_text", "Rigidbody2D", {{"gravityScale", "heavy"}}},
                      BadField{"velocity_number", "Rigidbody2D", {{"velocity", 5}}},
                      BadField{"velocity_short", "Rigidbody2D", {{"velocity", {1}}}},
                      BadField{"density_array", "Rigidbody2D", {{"density", {1, 2}}}},
                      BadField{"trigger_text", "BoxCollider2D", {{"isTrigger", "yes"}}},
                      BadField{"size_scale_text", "BoxCollider2D", {{"sizeScale", "big"}}},
                      BadField{"radius_scale_text", "CircleCollider2D", {{"radiusScale", "big"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace PhysicsTest
