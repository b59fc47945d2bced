/*
 * Tests window views at two levels: showing and hiding one window through its animator, and a
 * backdrop switched by game events. WindowFixture loads an empty scene, and the tests build their
 * objects under its root. The animator tests call the view directly and step frames so that the
 * clips can play. The backdrop test starts a context that binds WindowView to WindowMediator, then
 * acts through dispatched events and queued pointer input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/framework/Context.h"
#include "core/window/BaseWindowView.h"
#include "core/window/WindowView.h"
#include "support/EngineFixture.h"
#include "support/EventSamples.h"

using Data::GameEvent;
using DefaultNamespace::Window::BaseReopanableWindowView;
using DefaultNamespace::Window::BaseWindowView;
using DefaultNamespace::Window::WindowMediator;
using DefaultNamespace::Window::WindowView;

namespace {

// Shown is the default state and starts at scale 0.5, so a scale of 1 proves that its clip has run
// to the end. The hide trigger leads from any state to Hidden, which shrinks the object to 0 in
// half a second.
Engine::Animator::Controller OnceController() {
    return Engine::Animator::ParseController(nlohmann::ordered_json::parse(R"({
      "parameters": {"hide": "trigger"}, "default": "Shown",
      "states": {"Shown": {"clip": {"duration": 0.5, "tracks": {"scale": [[0, 0.5], [0.5, 1.0]]}}},
                 "Hidden": {"clip": {"duration": 0.5, "tracks": {"scale": [[0, 1.0], [0.5, 0.0]]}}}},
      "transitions": [{"from": "*", "to": "Hidden", "trigger": "hide"}]})"));
}

// Each transition needs the two flags to be opposite, so a window must set both: show true with
// hide false opens it, the reverse closes it. With both false nothing matches and the animator
// stays in Closed at scale 0.
Engine::Animator::Controller ReopenController() {
    return Engine::Animator::ParseController(nlohmann::ordered_json::parse(R"({
      "parameters": {"show": "bool", "hide": "bool"}, "default": "Closed",
      "states": {"Closed": {"clip": {"duration": 0.1, "tracks": {"scale": [[0, 0.0]]}}},
                 "Shown": {"clip": {"duration": 0.5, "tracks": {"scale": [[0, 0.0], [0.5, 1.0]]}}},
                 "Hidden": {"clip": {"duration": 0.5, "tracks": {"scale": [[0, 1.0], [0.5, 0.0]]}}}},
      "transitions": [{"from": "*", "to": "Shown", "when": {"show": true, "hide": false}},
                      {"from": "*", "to": "Hidden", "when": {"show": false, "hide": true}}]})"));
}

class BackdropContext : public Core::Context {
  public:
    using Core::Context::Context;

  protected:
    void MapBindings() override { MapView<WindowView, WindowMediator>(); }
    void Launch() override {}
};

struct WindowFixture : ::testing::Test {
    void SetUp() override {
        fx.UseScenes({"w"}, [](Engine::Scene&) {});
        // A fatal failure here ends SetUp, and googletest then skips the test body, so no test
        // runs with a null scene.
        ASSERT_TRUE(fx.runtime->LoadSceneNow("w"));
        scene = fx.runtime->ActiveScene();
    }
    TestSupport::EngineFixture fx;
    // Points into the runtime held by fx and is not owned here.
    Engine::Scene* scene = nullptr;
};

}  // namespace

TEST_F(WindowFixture, AppearWithoutAnimatorOnlyActivates) {
    auto& o = scene->Root().CreateChild("Goal");
    // Switched off first, so that the active state checked below can only come from Appear.
    o.SetActive(false);
    auto& v = o.AddComponent<BaseWindowView>();
    v.Appear();
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_FLOAT_EQ(o.rect.scale.x, 1.f);
}

TEST_F(WindowFixture, AppearJumpsToTheShownPoseAndHideFiresTheTrigger) {
    auto& o = scene->Root().CreateChild("Glass");
    o.SetActive(false);
    auto& anim = o.AddComponent<Engine::Animator>();
    anim.SetController(OnceController());
    auto& v = o.AddComponent<BaseWindowView>();
    v.Appear();
    EXPECT_TRUE(o.ActiveSelf());
    // No frame has been stepped since Appear, so Appear itself must have moved the clip past its
    // 0.5 seconds.
    EXPECT_FLOAT_EQ(o.rect.scale.x, 1.f);  // a whole second advanced at once
    v.Hide();
    // The frames have to cover the whole 0.5 second Hidden clip, or the scale would not yet be 0.
    fx.Frames(60);
    EXPECT_EQ(anim.CurrentState(), "Hidden");
    EXPECT_TRUE(o.ActiveSelf());  // hiding leaves the object active
    EXPECT_NEAR(o.rect.scale.x, 0.f, 1e-4);
}

TEST_F(WindowFixture, ReopenableWindowHidesAndShowsAgain) {
    auto& o = scene->Root().CreateChild("Settings");
    auto& anim = o.AddComponent<Engine::Animator>();
    anim.SetController(ReopenController());
    auto& v = o.AddComponent<BaseReopanableWindowView>();
    // The object has not been deactivated, so IsVisible must rest on something other than the
    // active state.
    EXPECT_FALSE(v.IsVisible());
    v.Show();
    EXPECT_TRUE(v.IsVisible());
    EXPECT_TRUE(anim.GetBool("show"));
    EXPECT_FALSE(anim.GetBool("hide"));
    fx.Frames(40);
    EXPECT_EQ(anim.CurrentState(), "Shown");
    v.Hide();
    // Visibility changes at once with Hide, before any frame has played the closing clip.
    EXPECT_FALSE(v.IsVisible());
    fx.Frames(40);
    EXPECT_EQ(anim.CurrentState(), "Hidden");
    EXPECT_TRUE(o.ActiveSelf());
    // The second Show starts from Hidden instead of Closed, which works because the transitions
    // accept any source state.
    v.Show();
    fx.Frames(40);
    EXPECT_TRUE(v.IsVisible());
    EXPECT_EQ(anim.CurrentState(), "Shown");
}

TEST_F(WindowFixture, BackdropStaysWhileAnyWindowHoldsItAndReportsTaps) {
    auto& root = scene->Root().CreateChild("Root");
    auto& backdropObj = root.CreateChild("Backdrop");
    // Anchors from 0 to 1 with no size offset stretch the backdrop over its parent, so the tap
    // further down lands on it.
    backdropObj.rect.anchorMin = {0, 0};
    backdropObj.rect.anchorMax = {1, 1};
    backdropObj.rect.sizeDelta = {0, 0};
    backdropObj.AddComponent<Engine::Image>().color = {0, 0, 0, 0.6f};
    backdropObj.AddComponent<WindowView>();
    BackdropContext ctx(root);
    ctx.Start();
    auto& d = ctx.Dispatcher();
    EXPECT_FALSE(backdropObj.ActiveSelf());  // off when the scene starts

    // One event and whether the backdrop must be on after it.
    struct Step {
        GameEvent e;
        bool on;
    };
    // The rows form one running sequence on the same mediator, so moving a row changes what later
    // rows should expect. For example, RVShown leaves the backdrop on while the out-of-hints
    // window holds it, but switches it off once OutOfHintsHidden has come first. The last row
    // leaves it on for the tap test below.
    const Step table[] = {
        {GameEvent::ShopOpen, true},
        {GameEvent::ShopClosed, false},
        {GameEvent::SettingClick, true},
        {GameEvent::CloseSettingClick, false},
        {GameEvent::LevelFailed, true},
        {GameEvent::StoreClosed, false},
        {GameEvent::LevelWin, true},
        {GameEvent::OutOfHintsHidden, false},
        // A video asked for from an open window: its answer leaves the window its dim layer.
        {GameEvent::ShowOutOfHints, true},
        {GameEvent::RVRequest, true},
        {GameEvent::RVShown, true},
        {GameEvent::OutOfHintsHidden, false},
        {GameEvent::RVRequest, true},
        {GameEvent::RVShown, false},
        // The store opened over the shop, then closed: the shop is still open.
        {GameEvent::ShopOpen, true},
        {GameEvent::StoreOpen, true},
        {GameEvent::StoreClosed, true},
        {GameEvent::ShopClosed, false},
        {GameEvent::StoreOpen, true},
        {GameEvent::StoreClosed, false},
        {GameEvent::LevelComplete, true},
    };
    for (auto s : table) {
        TestSupport::DispatchWithSample(d, s.e);  // payloads are ignored
        EXPECT_EQ(backdropObj.ActiveSelf(), s.on) << Data::GameEventName(s.e);
    }

    int backClicks = 0;
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&backClicks};
    d.AddListener<GameEvent::WindowBackClick>(&counter, &Counter::On);
    // Press and release are queued at the same point before one frame is run, so a single frame
    // must handle the full tap and report it once.
    fx.runtime->QueuePointer(Engine::Runtime::PointerAction::Down, {540, 960});
    fx.runtime->QueuePointer(Engine::Runtime::PointerAction::Up, {540, 960});
    fx.Frames(1);
    EXPECT_EQ(backClicks, 1);

    // A rewarded video asked from the win window (no window of its own holds the backdrop): its
    // answer switches the backdrop off.
    d.Dispatch<GameEvent::RVRequest>();
    EXPECT_TRUE(backdropObj.ActiveSelf());
    d.Dispatch<GameEvent::RVShown>(true);
    EXPECT_FALSE(backdropObj.ActiveSelf());
}
