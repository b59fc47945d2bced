/*
 * Checks how a rectangle's anchors, pivot, offset and size become world positions, on a 1080 x
 * 1920 canvas with its origin in the lower-left corner and y pointing up. The tests set the rect
 * fields of objects under the scene's root and read the world values back at once, with no frame
 * in between. The size is the parent's size times the anchor span, plus sizeDelta; the world
 * position is that of the pivot. The later tests add rotated and scaled parents, the way back from
 * world to local, and a change of parent.
 */
#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "support/EngineFixture.h"

using namespace Engine;

namespace {

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// The scene refers to the runtime in f, so f has to be declared first: it is then built before the
// scene and destroyed after it.
struct GeometryTest : ::testing::Test {
    TestSupport::EngineFixture f;
    Scene scene{*f.runtime, "geometry", 0};
};

}  // namespace

TEST_F(GeometryTest, AnchorsPivotAndSizeDeltaPlaceAnObjectOnTheCanvas) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, sizeDelta;
        Vec2 worldPosition, size;
    };
    // Worked through for "stretched with margins": the anchors span the whole canvas, so the size
    // is 1080 - 20 = 1060 by 1920 - 40 = 1880. For "bottom-right corner" the anchor is (1080, 0),
    // and the offset (-10, 20) puts the pivot at (1070, 20).
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {540, 960}, {100, 100}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {540, 960}, {1060, 1880}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 20}, {80, 60}, {1070, 20}, {80, 60}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 200}, {540, 1920}, {1080, 200}},
        {"off-centre pivot", {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, -10}, {100, 50}, {550, 950}, {100, 50}},
    };
    for (const auto& c : cases) {
        auto& o = scene.Root().CreateChild(c.name);
        o.rect.anchorMin = c.anchorMin;
        o.rect.anchorMax = c.anchorMax;
        o.rect.pivot = c.pivot;
        o.rect.anchoredPosition = c.pos;
        o.rect.sizeDelta = c.sizeDelta;
        ExpectNear(o.WorldPosition(), c.worldPosition, c.name);
        ExpectNear(o.Size(), c.size, c.name);
    }
}

TEST_F(GeometryTest, ChildrenAreMeasuredFromTheParentsRectangleAndFollowItsRotationAndScale) {
    auto& parent = scene.Root().CreateChild("Parent");  // centred 200 x 200, pivot in the middle
    parent.rect.sizeDelta = {200.f, 200.f};
    auto& child = parent.CreateChild("Child");
    child.rect.anchorMin = child.rect.anchorMax = {0.f, 0.f};
    child.rect.pivot = {0.f, 0.f};
    child.rect.anchoredPosition = {10.f, 10.f};
    child.rect.sizeDelta = {20.f, 20.f};
    // The parent's corner lies at (540 - 100, 960 - 100) = (440, 860).
    ExpectNear(child.WorldPosition(), {450.f, 870.f}, "parent's lower-left corner + (10, 10)");

    parent.rect.rotation = 90.f;
    parent.rect.scale = {2.f, 2.f};
    // (-90, -90) in the parent, doubled and turned a quarter counter-clockwise.
    ExpectNear(child.WorldPosition(), {540.f + 180.f, 960.f - 180.f}, "rotated and scaled parent");
    ExpectNear(child.LossyScale(), {2.f, 2.f}, "lossy scale");
    // The child's pivot corner is at (720, 780). After the quarter turn its width runs up and its
    // height runs left, so it covers x 680 to 720 and y 780 to 820.
    EXPECT_TRUE(child.ContainsWorldPoint({700.f, 800.f}));   // inside the turned 40 x 40 square
    EXPECT_FALSE(child.ContainsWorldPoint({740.f, 800.f}));  // beside it
}

// The parent is turned, scaled unevenly and 1080 x 960 in size, and the child hangs on its
// upper-right corner. Setting a world position therefore has to undo scale, rotation and anchor
// offset in the right order; a wrong order misses the targets.
TEST_F(GeometryTest, SetWorldPositionRoundTripsUnderATransformedParent) {
    auto& parent = scene.Root().CreateChild("Parent");
    parent.rect.anchorMin = {0.f, 0.f};
    parent.rect.anchorMax = {1.f, 0.5f};
    parent.rect.sizeDelta = {0.f, 0.f};
    parent.rect.rotation = 30.f;
    parent.rect.scale = {1.5f, 0.5f};
    auto& child = parent.CreateChild("Child");
    child.rect.anchorMin = {1.f, 1.f};
    child.rect.anchorMax = {1.f, 1.f};
    for (Vec2 target : {Vec2{100.f, 200.f}, Vec2{900.f, 1700.f}, Vec2{-50.f, 0.f}}) {
        child.SetWorldPosition(target);
        ExpectNear(child.WorldPosition(), target, "round trip");
    }
    // Moving under another parent keeps the world position when asked to.
    auto& other = scene.Root().CreateChild("Other");
    other.rect.anchoredPosition = {-300.f, 250.f};
    const Vec2 before = child.WorldPosition();
    child.SetParent(other, true);
    ExpectNear(child.WorldPosition(), before, "world position stays");
    EXPECT_EQ(other.Find("Child"), &child);
    // The path leaves out the scene's root.
    EXPECT_EQ(child.Path(), "Other/Child");
}
