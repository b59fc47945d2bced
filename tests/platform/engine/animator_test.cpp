/*
 * Runs an Animator and a ParticleEffect on a test clock and checks what they leave on the object.
 * The fixture builds one window from the JSON controller above, and loading the scene awakes it in
 * its default state. Tests then set parameters, move time on with Frames or AdvanceBy, and read
 * the result from the window's rect, its CanvasGroup and a shared journal of events. Parameters
 * have no visible effect until time moves on. Two tests need no fixture window: one feeds broken
 * controllers to the parser, the other steps a particle burst by hand.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/Components.h"
#include "platform/engine/Runtime.h"
#include "support/EngineFixture.h"
#include "support/EngineTestSupport.h"

using namespace Engine;
using EngineTest::CountOf;
using Json = nlohmann::ordered_json;

namespace {

// A window controller: flags "show"/"hide" move it between Hidden and Shown, the trigger "pulse"
// plays a short pulse from Shown and returns while "show" holds.
const char* WINDOW = R"({
  "parameters": {"show": "bool", "hide": "bool", "pulse": "trigger"},
  "default": "Hidden",
  "states": {
    "Hidden": {"clip": {"duration": 0, "tracks": {"alpha": [[0, 0]], "scale": [[0, 0.5]]}}},
    "Shown": {"clip": {"duration": 0.5,
                       "tracks": {"alpha": [[0, 0], [0.5, 1]], "scale": [[0, 0.5], [0.5, 1]], "x": [[0, -100], [0.5, 0]]},
                       "events": [{"time": 0.5, "method": "OnShown"}]}},
    "Pulse": {"clip": {"duration": 0.2, "tracks": {"scale": [[0, 1.2], [0.2, 1]]}}}
  },
  "transitions": [
    {"from": "*", "to": "Shown", "when": {"show": true, "hide": false}},
    {"from": "*", "to": "Hidden", "when": {"hide": true}},
    {"from": "Shown", "to": "Pulse", "trigger": "pulse"},
    {"from": "Pulse", "to": "Shown", "when": {"show": true}}
  ]
})";

// The raw pointers are borrowed from the loaded scene, which the runtime in f owns, so they hold
// only while that scene is loaded. Both Recorders write to the one journal, under the names
// "first" and "second", so a test can tell which component an event reached.
struct AnimatorTest : ::testing::Test {
    TestSupport::EngineFixture f;
    std::shared_ptr<std::vector<std::string>> journal = EngineTest::NewJournal();
    Scene* scene = nullptr;
    GameObject* window = nullptr;
    Animator* animator = nullptr;

    void SetUp() override {
        f.UseScenes({"s"}, [this](Scene& s) {
            auto& w = s.Root().CreateChild("Window");
            // A base position away from zero separates an offset from an absolute value: the x
            // track's -100 must end up as 100 on the canvas, not as -100.
            w.rect.anchoredPosition = {200.f, 300.f};
            auto& a = w.AddComponent<Animator>();
            a.SetController(Animator::ParseController(Json::parse(WINDOW)));
            w.AddComponent<EngineTest::Recorder>("first", journal);
            w.AddComponent<EngineTest::Recorder>("second", journal);
        });
        ASSERT_TRUE(f.runtime->LoadSceneNow("s"));
        scene = f.runtime->ActiveScene();
        window = scene->Find("Window");
        animator = window->GetComponent<Animator>();
    }
    // The scene builder adds no CanvasGroup itself. Without one this gives -1, a value no track
    // produces, so a missing group fails the tests that expect 0 instead of passing them.
    float Alpha() const {
        auto* g = window->GetComponent<CanvasGroup>();
        return g ? g->alpha : -1.f;
    }
};

}  // namespace

// No frame has run yet: the values come from the single keys of Hidden, whose clip lasts 0 s, and
// so must be applied during the scene load.
TEST_F(AnimatorTest, TheDefaultStatePoseIsAppliedWhenItAwakes) {
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    EXPECT_FLOAT_EQ(window->rect.scale.x, 0.5f);
}

TEST_F(AnimatorTest, BoolConditionsChangeTheStateAndTracksAreSampledLinearly) {
    animator->SetBool("show", true);
    f.Frames(1, 0.25);  // enters Shown and plays 0.25 s of it
    EXPECT_EQ(animator->CurrentState(), "Shown");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.25f);
    // Halfway through the 0.5 s clip: scale 0.5 + 0.5 * 0.5 = 0.75, alpha 0.5, and x offset -50,
    // which gives 200 - 50 = 150. There is no y track, so y keeps its 300.
    EXPECT_NEAR(window->rect.scale.x, 0.75f, 1e-5f);
    EXPECT_NEAR(window->rect.scale.y, 0.75f, 1e-5f);
    EXPECT_NEAR(Alpha(), 0.5f, 1e-5f);
    EXPECT_NEAR(window->rect.anchoredPosition.x, 150.f, 1e-3f);  // offset from the awake pose
    EXPECT_FLOAT_EQ(window->rect.anchoredPosition.y, 300.f);
    // "show" is still true here. The rule to Shown also asks for "hide" to be false, so only the
    // rule to Hidden matches.
    animator->SetBool("hide", true);
    f.Frames(1, 0.25);
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
}

TEST_F(AnimatorTest, TheClipEndEventReachesEveryComponentOnceAtTheEnd) {
    animator->SetBool("show", true);
    f.Frames(1, 0.3);
    EXPECT_EQ(CountOf(*journal, "first.event:OnShown"), 0);
    f.Frames(1, 0.2);  // exactly at the clip's end
    EXPECT_EQ(CountOf(*journal, "first.event:OnShown"), 1);
    EXPECT_EQ(CountOf(*journal, "second.event:OnShown"), 1);
    // One more second, twice the clip's length: a clip that looped would send the event again.
    f.Frames(5, 0.2);
    EXPECT_EQ(CountOf(*journal, "first.event:OnShown"), 1);
}

// Shown has two rules that hold at once here, the "*" rule back to Shown and the one to Pulse. The
// "*" rule stands first in the list, yet Pulse is reached, so a rule leading to the current state
// must not count.
TEST_F(AnimatorTest, ATriggerFiresOneTransitionAndIsConsumed) {
    animator->SetBool("show", true);
    animator->AdvanceBy(1.f);
    animator->SetTrigger("pulse");
    f.Frames(1, 0.05);
    EXPECT_EQ(animator->CurrentState(), "Pulse");
    // 0.05 s is a quarter of the 0.2 s pulse: 1.2 - 0.2 * 0.25 = 1.15. The way back to Shown is
    // already open in this frame but is not taken until the next one.
    EXPECT_NEAR(window->rect.scale.x, 1.15f, 1e-5f);
    // Only 0.1 s of the pulse would have passed: a transition does not wait for the clip to end.
    f.Frames(1, 0.05);
    EXPECT_EQ(animator->CurrentState(), "Shown");  // back while "show" holds
    // The odd count matters. With a trigger that stayed set, the state would alternate Pulse,
    // Shown, Pulse and be caught in Pulse after the third frame.
    f.Frames(3, 0.05);
    EXPECT_EQ(animator->CurrentState(), "Shown");  // the trigger was used up
}

TEST_F(AnimatorTest, AdvanceByJumpsToTheEndPoseAlsoWhileInactive) {
    window->SetActive(false);
    animator->SetBool("show", true);
    // Asks for 1 s of a 0.5 s clip: the state time stops at 0.5, the x offset is back to 0, and
    // the end event is still delivered once although the object is off.
    animator->AdvanceBy(1.f);
    EXPECT_EQ(animator->CurrentState(), "Shown");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.5f);
    EXPECT_FLOAT_EQ(window->rect.scale.x, 1.f);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_FLOAT_EQ(window->rect.anchoredPosition.x, 200.f);
    EXPECT_EQ(CountOf(*journal, "first.event:OnShown"), 1);
}

TEST_F(AnimatorTest, SwitchingTheObjectOffAndOnRestartsInTheDefaultState) {
    animator->SetBool("show", true);
    animator->AdvanceBy(1.f);
    window->SetActive(false);
    window->SetActive(true);
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    // The parameters are reset along with the state. If "show" had survived, the next frame would
    // move the window straight back to Shown.
    EXPECT_FALSE(animator->GetBool("show"));
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
}

TEST(AnimatorController, MalformedControllersAreRejectedWithTheirReason) {
    struct Case {
        const char* json;
        // A fragment that the error message must contain, not the whole message.
        const char* reason;
    };
    // In the third case neither the state "B" nor the trigger "t" is declared, and the message has
    // to name the state. In the fourth "t" is declared, but as a bool.
    const Case cases[] = {
        {R"({"states": {}})", "states"},
        {R"({"states": {"A": {"clip": {"tracks": {"wobble": [[0, 1]]}}}}})", "unknown track"},
        {R"({"states": {"A": {}}, "transitions": [{"to": "B", "trigger": "t"}]})", "'B' does not exist"},
        {R"({"parameters": {"t": "bool"}, "states": {"A": {}}, "transitions": [{"to": "A", "trigger": "t"}]})",
         "not a trigger"},
        {R"({"parameters": {"t": "float"}, "states": {"A": {}}})", "\"bool\" or \"trigger\""},
        {R"({"states": {"A": {}}, "default": "Z"})", "'Z' does not exist"},
    };
    for (const auto& c : cases) {
        // Caught by hand rather than with EXPECT_THROW so that the message can be searched. An
        // exception of another type leaves the loop and fails the test.
        try {
            Animator::ParseController(Json::parse(c.json));
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(ParticleEffect, ABurstStartsAtTheObjectFallsFadesAndEnds) {
    TestSupport::EngineFixture f;
    auto scene = std::make_unique<Scene>(*f.runtime, "fx", 0);
    // This scene is built directly instead of being loaded by the runtime, so the test awakes it,
    // advances the clock and calls Update itself.
    scene->AwakeAll();
    auto& o = scene->Root().CreateChild("Burst");
    // Both anchors in the canvas's lower-left corner make the anchored position equal to the world
    // position the particles are compared with.
    o.rect.anchorMin = o.rect.anchorMax = {0.f, 0.f};
    o.rect.anchoredPosition = {300.f, 400.f};
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.burstCount = 10;
    fx.lifetime = 0.5f;
    fx.speed = 0.f;  // only gravity moves them
    fx.colors = {Color{1.f, 0.f, 0.f, 0.8f}};
    fx.Play();
    ASSERT_EQ(fx.Particles().size(), 10u);
    for (const auto& p : fx.Particles()) EXPECT_EQ(p.position, (Vec2{300.f, 400.f}));
    f.runtime->Time().Advance(0.1);
    fx.Update();
    for (const auto& p : fx.Particles()) {
        EXPECT_LT(p.position.y, 400.f);
        EXPECT_LT(p.color.a, 0.8f);
        EXPECT_GT(p.color.a, 0.f);
    }
    // 0.6 s have now passed, more than the 0.5 s lifetime.
    f.runtime->Time().Advance(0.5);
    fx.Update();
    EXPECT_FALSE(fx.IsPlaying());
}
