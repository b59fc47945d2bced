/*
 * Sends presses and releases through the runtime's pointer queue and checks which object is hit,
 * which components are called and in what order. SetUp lays button B over the right half of button
 * A, with images around them that must not catch the pointer. Both buttons write to one shared
 * log, while each button's own signal raises a separate counter, so a test can tell a delivered
 * pointer call from a click the button accepted. Tap runs a frame after the press and another
 * after the release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Runtime.h"
#include "support/EngineFixture.h"

using namespace Engine;

namespace {

// Writes down the pointer calls it gets.
class PointerLog : public Component {
  public:
    // Points into the fixture, so it stays readable after the object that carries this component
    // is destroyed.
    std::vector<std::string>* log = nullptr;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent&) override { log->push_back(Object().name + ".down"); }
    void OnPointerUp(const PointerEvent&) override { log->push_back(Object().name + ".up"); }
    void OnPointerClick(const PointerEvent&) override { log->push_back(Object().name + ".click"); }
};

GameObject& Box(GameObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
    auto& o = parent.CreateChild(name);
    // With the anchors in the parent's lower left corner, centre is counted from that corner and
    // size is the full size.
    o.rect.anchorMin = o.rect.anchorMax = {0.f, 0.f};
    o.rect.anchoredPosition = centre;  // pivot at the centre
    o.rect.sizeDelta = size;
    return o;
}

struct PointerTest : ::testing::Test {
    TestSupport::EngineFixture f;
    std::vector<std::string> log;
    Scene* scene = nullptr;
    int clicksA = 0, clicksB = 0;

    void SetUp() override {
        // Two overlapping buttons A (under) and B (on top), B's label image inside it, a decoy image
        // that ignores hits on top of everything, and a hidden blocker.
        f.UseScenes({"ui"}, [this](Scene& s) {
            // A covers x 400..600 and B 500..700, so they share 500..600. Creation order matters
            // here: B comes later and lies on top.
            auto& a = Box(s.Root(), "A", {500.f, 500.f}, {200.f, 200.f});
            a.AddComponent<Image>();
            a.AddComponent<Button>().onClick.Connect(this, std::function<void()>([this] { ++clicksA; }));
            a.AddComponent<PointerLog>().log = &log;
            auto& b = Box(s.Root(), "B", {600.f, 500.f}, {200.f, 200.f});
            b.AddComponent<Image>();
            b.AddComponent<Button>().onClick.Connect(this, std::function<void()>([this] { ++clicksB; }));
            b.AddComponent<PointerLog>().log = &log;
            auto& label = Box(b, "Label", {0.f, 0.f}, {50.f, 50.f});
            // Anchored to the middle of B instead of its corner, the label covers x 575..625 and y
            // 475..525.
            label.rect.anchorMin = label.rect.anchorMax = {0.5f, 0.5f};
            label.AddComponent<Image>();
            Box(s.Root(), "Decoy", {540.f, 500.f}, {1000.f, 1000.f}).AddComponent<Image>().raycastTarget =
                false;
            // Created last and large enough to cover both buttons, so it would win their hits if
            // inactive objects were tested.
            auto& hidden = Box(s.Root(), "Hidden", {540.f, 500.f}, {1000.f, 1000.f});
            hidden.AddComponent<Image>();
            hidden.SetActive(false);
        });
        ASSERT_TRUE(f.runtime->LoadSceneNow("ui"));
        scene = f.runtime->ActiveScene();
    }
    void Tap(Vec2 down, Vec2 up) {
        f.runtime->QueuePointer(Runtime::PointerAction::Down, down);
        // The press gets its own frame, so the release meets a press that has already been
        // handled.
        f.runtime->Tick(0.016);
        f.runtime->QueuePointer(Runtime::PointerAction::Up, up);
        f.runtime->Tick(0.016);
    }
};

}  // namespace

TEST_F(PointerTest, HitTestFindsTheTopMostActiveTarget) {
    struct Case {
        Vec2 point;
        const char* expected;  // nullptr = nothing
    };
    // The point (550, 450) lies in the overlap but outside the label, which starts at x 575, so it
    // tests the order of the siblings alone.
    const Case cases[] = {
        {{420.f, 500.f}, "A"},      // only A
        {{550.f, 450.f}, "B"},      // overlap: the later sibling is on top
        {{600.f, 500.f}, "Label"},  // a raycast image inside B
        {{690.f, 590.f}, "B"},      // B's corner
        {{100.f, 100.f}, nullptr},  // only the decoy and the hidden blocker are there
    };
    for (const auto& c : cases) {
        // Gives the object whose image was hit, which may be a label without a handler; finding
        // the component to call is a separate step.
        GameObject* hit = f.runtime->HitTest(c.point);
        if (!c.expected)
            EXPECT_EQ(hit, nullptr);
        else
            EXPECT_EQ(hit ? hit->name : std::string("nothing"), c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST_F(PointerTest, ATapOnOverlappingButtonsClicksOnlyTheTopOne) {
    Tap({550.f, 450.f}, {555.f, 455.f});
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(clicksA, 0);
    // The release is delivered before the click, and A has no entry at all.
    EXPECT_EQ(log, (std::vector<std::string>{"B.down", "B.up", "B.click"}));
}

TEST_F(PointerTest, AHitOnAChildImageGoesToTheButtonAbove) {
    // The label has neither a button nor a log, so the click has to travel up to its parent B.
    Tap({600.f, 500.f}, {600.f, 500.f});
    EXPECT_EQ(clicksB, 1);
}

TEST_F(PointerTest, ReleasingElsewhereEndsThePressWithoutAClick) {
    Tap({420.f, 500.f}, {650.f, 500.f});  // pressed on A, released over B
    // The release goes to the object that was pressed, not to the one under the pointer, so B gets
    // no call.
    EXPECT_EQ(log, (std::vector<std::string>{"A.down", "A.up"}));
    EXPECT_EQ(clicksA + clicksB, 0);
}

TEST_F(PointerTest, ANonInteractableButtonStillCatchesTheTapButDoesNotClick) {
    scene->Find("B")->GetComponent<Button>()->interactable = false;
    Tap({550.f, 450.f}, {550.f, 450.f});
    EXPECT_EQ(clicksB, 0);
    EXPECT_EQ(clicksA, 0);  // the button below does not get it either
    // The flag holds back the button's signal only; the other component on B is still told of the
    // click.
    EXPECT_EQ(log.back(), "B.click");
}

TEST_F(PointerTest, ATargetDestroyedWhilePressedGetsNoFurtherCalls) {
    f.runtime->QueuePointer(Runtime::PointerAction::Down, {420.f, 500.f});
    f.runtime->Tick(0.016);
    // Destroyed while the press is still held, so the runtime must forget the target before the
    // release arrives.
    scene->Destroy(*scene->Find("A"));
    f.runtime->Tick(0.016);
    f.runtime->QueuePointer(Runtime::PointerAction::Up, {420.f, 500.f});
    f.runtime->Tick(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"A.down"}));
}

TEST_F(PointerTest, ASwitchedOffHitTestGroupLetsThePointerThrough) {
    auto& group = scene->Find("B")->AddComponent<HitTestGroup>();
    group.SetEnabled(false);
    // The point is on A's right edge, 500 + 100 = 600, so this relies on the edge counting as
    // inside.
    Tap({600.f, 500.f}, {600.f, 500.f});  // on B's label, over A
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    group.SetEnabled(true);
    Tap({600.f, 500.f}, {600.f, 500.f});
    EXPECT_EQ(clicksB, 1);
}
