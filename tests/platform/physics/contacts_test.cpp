// First contacts: who hears them, how often, and what callbacks may do to the world.
#include <box2d/box2d.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string_view>

#include "platform/engine/Log.h"
#include "support/PhysicsScene.h"

namespace PhysicsTest {
namespace {

using Engine::GameObject;
using Engine::Vec2;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Lets bodies meet and checks which objects are told, using ContactLog components that record the
// other object's name and can run a handler. Contacts are found while the world steps, and
// handlers may destroy or switch off the very objects involved, so most checks compare what was
// delivered with how many bodies are left. Counters that must survive such a removal are kept
// outside the objects. Tests that need the state right after one step call the world's Step in a
// loop with a limit; the others let whole frames run.
Physics::Rigidbody2D Dead() {
    Physics::Rigidbody2D settings;
    settings.restitution = 0.f;  // lands without bouncing off again
    return settings;
}

class Contacts : public PhysicsScene {};

TEST_F(Contacts, FirstContactReachesBothObjectsOncePerPair) {
    GameObject& floor = Wall("Floor", {540, 200}, {1000, 40});
    auto& floorLog = floor.AddComponent<ContactLog>();
    GameObject& a = Drop("A", {300, 600}, {60, 60}, false, Dead());
    auto& aLog = a.AddComponent<ContactLog>();
    auto& aSecondLog = a.AddComponent<ContactLog>();
    GameObject& b = Drop("B", {780, 600}, {60, 60}, true, Dead());
    auto& bLog = b.AddComponent<ContactLog>();
    // C starts above A in the same column, so it lands on A and does not touch the floor, while B
    // stands apart.
    GameObject& c = Drop("C", {300, 900}, {60, 60}, false, Dead());
    auto& cLog = c.AddComponent<ContactLog>();

    Frames(240);  // long after everything has come to rest

    // A and B start at the same height and may land in the same step, so their order is left open.
    // A must meet the floor before C reaches it, so its own list is checked in order.
    EXPECT_THAT(floorLog.hits, UnorderedElementsAre("A", "B"));
    EXPECT_THAT(aLog.hits, ElementsAre("Floor", "C"));
    EXPECT_THAT(aSecondLog.hits, ElementsAre("Floor", "C")) << "every component of the object hears it";
    EXPECT_THAT(bLog.hits, ElementsAre("Floor"));
    EXPECT_THAT(cLog.hits, ElementsAre("A"));
}

TEST_F(Contacts, SeparatedBodiesThatMeetAgainHearItAgain) {
    GameObject& floor = Wall("Floor", {540, 200}, {1000, 40});
    auto& floorLog = floor.AddComponent<ContactLog>();
    Physics::Rigidbody2D bouncy;
    bouncy.restitution = 0.9f;
    Drop("Ball", {540, 800}, {40, 40}, true, bouncy);
    Frames(120);
    // A pair counts as new again once it has separated, so each bounce is another first contact.
    // The number of bounces is left open; two are enough to show it.
    EXPECT_GE(floorLog.hits.size(), 2u);
    EXPECT_TRUE(std::all_of(floorLog.hits.begin(), floorLog.hits.end(), [](auto& n) { return n == "Ball"; }));
}

// What a callback does to the object that touched it.
enum class Removal { Destroy, DestroyImmediate, Deactivate, DisableCollider };

struct RemovalCase {
    const char* name;
    Removal how;
};

class RemovalInCallback : public Contacts, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalInCallback, TouchingBodiesAreRemovedSafely) {
    const Removal how = GetParam().how;
    std::map<std::string, int> dropHits;  // outside the drops: some of them are deleted
    GameObject& floor = Wall("Floor", {540, 200}, {1000, 40});
    auto& floorLog = floor.AddComponent<ContactLog>();
    // Runs for each drop that lands and takes it out of the world while contacts of the same step
    // may still be waiting for delivery.
    floorLog.onHit = [&](GameObject&, GameObject& other) {
        switch (how) {
            case Removal::Destroy:
                Scene().Destroy(other);
                break;
            case Removal::DestroyImmediate:
                Scene().DestroyImmediate(other);
                break;
            case Removal::Deactivate:
                other.SetActive(false);
                break;
            case Removal::DisableCollider:
                ColliderOf(other).SetEnabled(false);
                break;
        }
    };
    // Three drops side by side land in the same step.
    for (const char* name : {"L", "M", "R"}) {
        // The drops are 40 wide and 240 apart, so they meet the floor and not each other. Equal
        // heights make them land together.
        const float x = name[0] == 'L' ? 300.f : name[0] == 'M' ? 540.f : 780.f;
        GameObject& d = Drop(name, {x, 600}, {40, 40}, true, Dead());
        d.AddComponent<ContactLog>().onHit = [&dropHits](GameObject& self, GameObject&) {
            ++dropHits[self.name];
        };
    }
    ASSERT_EQ(World().BodyCount(), 4u);

    // Stepping by hand stops at the landing step, so the body count can be checked before anything
    // else runs. The limit ends the loop if nothing ever lands.
    int steps = 0;
    while (floorLog.hits.empty() && steps++ < 120) World().Step();
    ASSERT_FALSE(floorLog.hits.empty());
    EXPECT_THAT(floorLog.hits, UnorderedElementsAre("L", "M", "R")) << "all three landed in one step";
    EXPECT_EQ(World().BodyCount(), 1u) << "their bodies are gone once the step has ended";
    // Whether a drop still hears the floor that has just removed it is left open; hearing it twice
    // is not allowed.
    for (auto& [name, n] : dropHits) EXPECT_LE(n, 1) << name;

    Frames(60);
    EXPECT_EQ(floorLog.hits.size(), 3u) << "nothing more is delivered for removed bodies";
    for (auto& [name, n] : dropHits) EXPECT_LE(n, 1) << name;
    EXPECT_EQ(World().BodyCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovalInCallback,
                         ::testing::Values(RemovalCase{"Destroy", Removal::Destroy},
                                           RemovalCase{"DestroyImmediate", Removal::DestroyImmediate},
                                           RemovalCase{"Deactivate", Removal::Deactivate},
                                           RemovalCase{"DisableCollider", Removal::DisableCollider}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, ObjectDestroyedInACallbackHearsNoFurtherContactsOfThatStep) {
    // A floor that breaks at its first touch: the other pairs of the same step are not delivered.
    GameObject& floor = Wall("Floor", {540, 200}, {1000, 40});
    int floorHits = 0;  // outside the floor, which is deleted
    // Here the object that hears the contact removes itself, so the pairs still waiting for this
    // step have lost one side.
    floor.AddComponent<ContactLog>().onHit = [&](GameObject& self, GameObject&) {
        ++floorHits;
        Scene().Destroy(self);
    };
    int dropHits = 0;
    std::vector<GameObject*> drops;
    for (float x : {300.f, 540.f, 780.f}) {
        GameObject& d = Drop("Drop", {x, 600}, {40, 40}, true, Dead());
        d.AddComponent<ContactLog>().onHit = [&dropHits](GameObject&, GameObject&) { ++dropHits; };
        drops.push_back(&d);
    }

    int steps = 0;
    while (floorHits == 0 && steps++ < 120) World().Step();
    EXPECT_EQ(floorHits, 1);
    // The drop of the one delivered pair may or may not be told; the other two must hear nothing.
    EXPECT_LE(dropHits, 1);
    EXPECT_EQ(World().BodyCount(), 3u);

    Frames(60);
    EXPECT_EQ(floorHits, 1);
    EXPECT_LE(dropHits, 1);
    // On a floor that was still there the drops would rest at 220 + 20 = 240, so a height under
    // 100 shows that they fell through its place.
    for (GameObject* d : drops) EXPECT_LT(d->WorldPosition().y, 100.f) << "the floor's body is gone";
}

TEST_F(Contacts, MovedColliderIsMetAtItsNewPlace) {
    GameObject& shelf = Wall("Shelf", {540, 200}, {1000, 40});
    auto& shelfLog = shelf.AddComponent<ContactLog>();
    // Frames run first so that the shelf is already part of the simulation at its old place when
    // code moves it.
    Frames(5);
    shelf.SetWorldPosition({540, 900});

    GameObject& drop = Drop("Drop", {540, 1500}, {40, 40}, true, Dead());
    // The lowest point is followed frame by frame, because a drop that sank into the shelf and was
    // pushed out again would still end at the right height.
    float lowest = drop.WorldPosition().y;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        lowest = std::min(lowest, drop.WorldPosition().y);
    }
    EXPECT_THAT(shelfLog.hits, ElementsAre("Drop"));
    EXPECT_GT(lowest, 900.f + 20.f + 20.f - 3.f) << "the drop never went below the shelf's new top";
    EXPECT_NEAR(drop.WorldPosition().y, 940.f, 2.f);

    // Turned by code, the shelf tips the drop off.
    shelf.rect.rotation = 30.f;
    // Setting the rotation is enough; the next frame passes it to the body, converted to radians.
    Frames(1);
    EXPECT_NEAR(ColliderOf(shelf).Body()->GetAngle(), 30.f * b2_pi / 180.f, 1e-4f);
    Frames(120);
    EXPECT_LT(drop.WorldPosition().y, 600.f);
}

TEST_F(Contacts, RisingSurfaceSwallowsADropAtRest) {
    // A drop asleep on a ledge, and the juice surface rising into it from below.
    Wall("Ledge", {540, 200}, {1000, 40});
    GameObject& drop = Drop("Drop", {540, 400}, {40, 40}, true, Dead());
    // The last argument makes it a trigger, which reports contacts without holding anything up. It
    // starts well below the ledge, out of the drop's reach.
    GameObject& surface = Wall("Surface", {540, 0}, {1000, 40}, 0.f, true);
    auto& surfaceLog = surface.AddComponent<ContactLog>();
    surfaceLog.onHit = [&](GameObject&, GameObject& other) { Scene().Destroy(other); };
    Frames(180);
    // Sleep is the point of this test: Box2D leaves a pair alone while neither body is both awake
    // and able to move, so moving the surface must still lead to a contact with a sleeping drop.
    ASSERT_FALSE(ColliderOf(drop).Body()->IsAwake()) << "set-up: the drop has gone to sleep";
    ASSERT_TRUE(surfaceLog.hits.empty());

    // The surface now spans 215 to 255 and the resting drop 220 to 260, so they overlap without
    // the drop having moved.
    surface.SetWorldPosition({540, 235});
    Frames(2);
    EXPECT_THAT(surfaceLog.hits, ElementsAre("Drop"));
    // The ledge and the surface remain.
    EXPECT_EQ(World().BodyCount(), 2u);
}

TEST_F(Contacts, TriggerIsPassedThroughAndStillHeard) {
    GameObject& gate = Wall("Gate", {540, 800}, {1000, 40}, 0.f, true);
    auto& gateLog = gate.AddComponent<ContactLog>();
    GameObject& floor = Wall("Floor", {540, 200}, {1000, 40});
    auto& floorLog = floor.AddComponent<ContactLog>();
    GameObject& drop = Drop("Drop", {540, 1200}, {40, 40}, true, Dead());
    auto& dropLog = drop.AddComponent<ContactLog>();

    Frames(180);
    EXPECT_THAT(gateLog.hits, ElementsAre("Drop"));
    EXPECT_THAT(floorLog.hits, ElementsAre("Drop"));
    // The order follows the fall: the gate at 800 is passed before the floor at 200 is reached.
    EXPECT_THAT(dropLog.hits, ElementsAre("Gate", "Floor"));
    EXPECT_NEAR(drop.WorldPosition().y, 240.f, 2.f);

    // Switched to solid by code, the gate now holds the next drop.
    ColliderOf(gate).isTrigger = false;
    // The flag was changed on a collider already in use, so the gate has to become solid without
    // being made anew. The first drop lies on the floor by now and is not affected.
    GameObject& second = Drop("Second", {540, 1200}, {40, 40}, true, Dead());
    Frames(180);
    EXPECT_THAT(gateLog.hits, ElementsAre("Drop", "Second"));
    // The gate's top at 820 plus the drop's half height of 20.
    EXPECT_NEAR(second.WorldPosition().y, 840.f, 2.f);
}

TEST_F(Contacts, FailingHandlerIsLoggedAndTheWorldGoesOn) {
    std::vector<std::string> errors;
    // Collects the error lines for the checks below, while echo is off so that the expected
    // failures do not clutter the test output.
    const int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view line) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(line);
    });
    Engine::Log::SetEcho(false);

    GameObject& floor = Wall("Floor", {540, 200}, {1000, 40});
    floor.AddComponent<ContactLog>().onHit = [](GameObject&, GameObject&) {
        throw std::runtime_error("broken");
    };
    // A second component on the same floor: it must hear the contact although the handler beside
    // it throws.
    auto& floorLog = floor.AddComponent<ContactLog>();
    GameObject& first = Drop("First", {300, 600}, {40, 40}, true, Dead());
    auto& firstLog = first.AddComponent<ContactLog>();
    Frames(120);
    // Dropped later: the world must still step, deliver and remove bodies after the failure.
    Drop("Second", {780, 600}, {40, 40}, true, Dead());
    // The first drop is already resting and is not announced again, so this handler removes the
    // second one alone.
    floorLog.onHit = [&](GameObject&, GameObject& other) { Scene().Destroy(other); };
    Frames(120);

    // Logging is restored before the assertions, since a failing ASSERT leaves the test at once
    // and the sink refers to a local list.
    Engine::Log::SetEcho(true);
    Engine::Log::RemoveSink(sink);
    EXPECT_THAT(floorLog.hits, ElementsAre("First", "Second"));
    EXPECT_THAT(firstLog.hits, ElementsAre("Floor"));
    EXPECT_EQ(World().BodyCount(), 2u) << "the second drop was removed";
    // One line for each landing: the broken handler is called again for the second drop and fails
    // again. The line names the object and carries the exception's text.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("Floor"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("broken"));
}

TEST_F(Contacts, CollidersThatOnlyCodeMovesDoNotTouchEachOther) {
    GameObject& a = Wall("A", {540, 500}, {400, 40});
    auto& aLog = a.AddComponent<ContactLog>();
    Wall("B", {540, 800}, {400, 40});
    Frames(1);
    // Neither has a rigid body, and Box2D makes no contact between two bodies that are not
    // dynamic, so even a full overlap stays silent.
    a.SetWorldPosition({540, 800});  // right through B
    Frames(5);
    EXPECT_TRUE(aLog.hits.empty());
}

}  // namespace
}  // namespace PhysicsTest
