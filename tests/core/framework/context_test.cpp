/*
 * Loads a small level whose root component owns a context, then checks how that context creates,
 * feeds and drops mediators, commands and a singleton service while scenes and views come and go.
 * TestRoot builds the context in Awake and starts it once the awake pass is over; bindings,
 * mediator registration and Launch then follow in that order, and Launch dispatches the event that
 * runs StickyCommand. The steps append words to one shared journal, and static counters add up
 * calls across instances. SetUp clears both before it loads the level, so a test body begins with
 * the startup entries already recorded.
 */
#include "core/framework/Context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/IngredientSettings.h"
#include "platform/engine/Components.h"
#include "support/EngineFixture.h"

using Data::GameEvent;

namespace {

// Kept at namespace level because the framework creates the objects that write to it and tests
// have no handle on them. Tests compare it whole, so one more push in a startup step changes the
// expected lists.
std::vector<std::string> journal;

struct Service {
    int id = 0;
    static inline int made = 0;
    static inline int disposed = 0;
    Core::EventDispatcher* Dispatcher = nullptr;
    void Inject(Core::Injector& in) { Dispatcher = &in.Dispatcher(); }
    void Init() {
        // Numbers start at 1 after SetUp resets the counter, so the service made after one scene
        // reload has id 2 and can be told from the first.
        id = ++made;
        journal.push_back("service-init");
    }
    void Dispose() { ++disposed; }
};

class TestView : public Engine::Cloneable<TestView, Core::View> {
  public:
    TestView() = default;
    // Cloneable is default-constructed here, so whatever the base holds is not taken from the
    // source view either.
    TestView(const TestView&) : Cloneable() {}  // a copy's signal has no handlers of its own
    Engine::Signal<> OnTap;
};

// A signal that outlives every view of the level (a shared panel, a device).
Engine::Signal<> outsideSignal;

// Declares its listener and connections once and removes nothing by hand.
class TestMediator : public Core::MediatorOf<TestView> {
  public:
    static inline int heard = 0;
    static inline int tapped = 0;
    std::shared_ptr<Service> service;
    void Inject(Core::Injector& in) { service = in.Get<Service>(); }
    void OnRegister() override {
        journal.push_back("register");
        Listen<GameEvent::Click>(this, &TestMediator::OnClick);
        // Both signals lead to the same handler, so `tapped` is the sum of taps from the view and
        // from outside.
        Connect(view->OnTap, this, &TestMediator::OnTap);
        Connect(outsideSignal, this, &TestMediator::OnTap);
    }
    void OnRemove() override { journal.push_back("remove"); }
    void OnClick() { ++heard; }
    void OnTap() { ++tapped; }
};

// A command that keeps listening after it has run.
class StickyCommand : public Core::Command {
  public:
    static inline int made = 0;
    static inline int heard = 0;
    StickyCommand() { ++made; }
    void Execute() override {
        journal.push_back("command");
        // The registration made here is what the command has left to do after Execute returns; the
        // tests expect it to keep the object alive and counted as a live command.
        dispatcher->AddListener<GameEvent::IngredientClick>(this, &StickyCommand::OnClick);
    }
    void OnClick() { ++heard; }
};

class TestContext : public Core::Context {
  public:
    using Core::Context::Context;

  protected:
    void MapBindings() override {
        journal.push_back("bindings");
        // Init runs when the singleton is made. Its journal entry falls between "bindings" and
        // "register", so a mediator finds a finished service when it registers.
        GetInjector().BindSingleton<Service>(&Service::Init);
        MapView<TestView, TestMediator>();
        // The mapping has to exist before Launch dispatches LevelStart, or that dispatch would
        // create no command.
        MapCommand<StickyCommand>(GameEvent::LevelStart);
    }
    void Launch() override {
        journal.push_back("launch");
        Dispatcher().Dispatch<GameEvent::LevelStart>();
    }
};

class TestRoot : public Engine::Component {
  public:
    std::unique_ptr<TestContext> context;
    void Awake() override {
        context = std::make_unique<TestContext>(Object());
        // Starting is put off until the awake pass ends, so the context meets the finished object
        // tree rather than a half-woken one.
        GetScene().RunAfterAwake([this] { context->Start(); });
    }
    // Ties the context's life to this component: destroying the scene ends the context, which is
    // why "remove" appears before the next level's "bindings".
    void OnDestroy() override { context.reset(); }
};

// Looks the context up in the active scene on each call, because a reload replaces both root and
// context. A pointer taken before a reload must not be used after it. Gives null when the scene
// has no TestRoot.
TestContext* CurrentContext(Engine::Runtime& rt) {
    auto* root = rt.ActiveScene()->Root().GetComponentInChildren<TestRoot>();
    return root ? root->context.get() : nullptr;
}

class ContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        // Statics outlive a fixture, so without these resets counts from an earlier test in the
        // same process would leak into the next.
        Service::made = Service::disposed = 0;
        TestMediator::heard = TestMediator::tapped = 0;
        StickyCommand::made = StickyCommand::heard = 0;
        // The builder runs again on a reload, so a reloaded level has a fresh TestRoot and one
        // fresh view.
        fx.UseScenes({"level"}, [](Engine::Scene& s) {
            auto& root = s.Root().CreateChild("Root");
            root.AddComponent<TestRoot>();
            auto& panel = root.CreateChild("Panel");
            panel.AddComponent<TestView>();
            panel.SetActive(false);  // inactive views are mediated too
        });
        ASSERT_TRUE(fx.runtime->LoadSceneNow("level"));
    }
    TestSupport::EngineFixture fx;
};

}  // namespace

TEST_F(ContextTest, StartsWithBindingsThenMediatorsThenLaunch) {
    EXPECT_EQ(journal,
              (std::vector<std::string>{"bindings", "service-init", "register", "launch", "command"}));
    EXPECT_EQ(CurrentContext(*fx.runtime)->MediatorCount(), 1u);
}

TEST_F(ContextTest, CommandThatListensStaysAliveAndEachDispatchMakesANewOne) {
    auto* ctx = CurrentContext(*fx.runtime);
    EXPECT_EQ(ctx->LiveCommandCount(), 1u);
    ctx->Dispatcher().Dispatch<GameEvent::IngredientClick>(
        Data::IngredientClick(Data::IngredientType::Apple, true));
    EXPECT_EQ(StickyCommand::heard, 1);
    ctx->Dispatcher().Dispatch<GameEvent::LevelStart>();
    // The first command is still listening, so LevelStart has to build a second object instead of
    // running the first again.
    EXPECT_EQ(StickyCommand::made, 2);
    ctx->Dispatcher().Dispatch<GameEvent::IngredientClick>(
        Data::IngredientClick(Data::IngredientType::Apple, true));
    // One call from the first click plus two from the second gives 3.
    EXPECT_EQ(StickyCommand::heard, 3);  // both commands listen
}

TEST_F(ContextTest, SceneReloadEndsTheOldContextBeforeTheNewOneStarts) {
    auto* oldCtx = CurrentContext(*fx.runtime);
    auto& oldDispatcher = oldCtx->Dispatcher();
    (void)oldDispatcher;
    journal.clear();
    fx.runtime->LoadScene(0);
    EXPECT_TRUE(journal.empty());  // the load waits for the end of the frame
    fx.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"remove", "bindings", "service-init", "register", "launch",
                                                 "command"}));
    EXPECT_EQ(Service::disposed, 1);
    EXPECT_EQ(Service::made, 2);
    auto* ctx = CurrentContext(*fx.runtime);
    ctx->Dispatcher().Dispatch<GameEvent::Click>();
    // Neither startup dispatches Click, so the count of 1 comes from this dispatch alone.
    EXPECT_EQ(TestMediator::heard, 1);  // only the new level's mediator
    EXPECT_EQ(ctx->GetInjector().Get<Service>()->id, 2);
}

TEST_F(ContextTest, LoadRequestedDuringAFrameHappensAtItsEnd) {
    struct Loader : Engine::Component {
        bool done = false;
        void Update() override {
            // Without the flag the component would ask for a load in each frame it lives through.
            if (done) return;
            done = true;
            GetRuntime().LoadScene(0);
            // Written after the LoadScene call on purpose: if that call loaded at once, "remove"
            // would come first in the journal.
            journal.push_back("requested");
        }
    };
    fx.runtime->ActiveScene()->Root().CreateChild("Loader").AddComponent<Loader>();
    journal.clear();
    fx.Frames(1);
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "requested");
    EXPECT_EQ(journal[1], "remove");
    // One load from SetUp and one from the Loader.
    EXPECT_EQ(fx.runtime->SceneLoads(), 2);
}

TEST_F(ContextTest, DestroyedViewLosesItsMediatorAndNewViewsGetOne) {
    auto* ctx = CurrentContext(*fx.runtime);
    auto* scene = fx.runtime->ActiveScene();
    auto* panel = scene->Find("Root/Panel");
    ASSERT_NE(panel, nullptr);
    auto& extra = scene->Root().CreateChild("Extra");
    // The new view sits beside "Root", outside the object the context was built on, and gets its
    // mediator at once, without a frame in between.
    extra.AddComponent<TestView>();
    EXPECT_EQ(ctx->MediatorCount(), 2u);
    ctx->Dispatcher().Dispatch<GameEvent::Click>();
    EXPECT_EQ(TestMediator::heard, 2);

    scene->Destroy(*panel);
    // Destroy takes effect with the frame, so the mediator count is read after one has run.
    fx.Frames(1);
    EXPECT_EQ(ctx->MediatorCount(), 1u);
    ctx->Dispatcher().Dispatch<GameEvent::Click>();
    // Two calls before the destruction and one from the remaining mediator give 3.
    EXPECT_EQ(TestMediator::heard, 3);
}

TEST_F(ContextTest, ACopyOfAViewAndAViewMovedUnderTheLevelGetMediatorsOfTheirOwn) {
    auto* ctx = CurrentContext(*fx.runtime);
    auto* scene = fx.runtime->ActiveScene();
    auto* panel = scene->Find("Root/Panel");
    ASSERT_NE(panel, nullptr);
    auto& copy = scene->Instantiate(*panel, scene->Root());
    auto* copied = copy.GetComponent<Core::View>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(ctx->MediatorOfView(*copied), nullptr);
    EXPECT_NE(ctx->MediatorOfView(*copied), ctx->MediatorOfView(*panel->GetComponent<TestView>()));
    // Views among other components of one object, found by their tag.
    auto& mixed = scene->Root().CreateChild("Mixed");
    mixed.AddComponent<Engine::Image>();
    auto& view = mixed.AddComponent<TestView>();
    EXPECT_EQ(mixed.GetComponent<Core::View>(), &view);
    // The panel, its copy and the view on "Mixed" make three.
    EXPECT_EQ(ctx->MediatorCount(), 3u);
    // Unlike Destroy, this takes the mediator away without waiting for a frame.
    scene->DestroyImmediate(copy);
    EXPECT_EQ(ctx->MediatorCount(), 2u);
}

TEST_F(ContextTest, RemovedMediatorIsNeverCalledAgain) {
    auto* ctx = CurrentContext(*fx.runtime);
    auto* scene = fx.runtime->ActiveScene();
    auto* panel = scene->Find("Root/Panel");
    ASSERT_NE(panel, nullptr);
    panel->GetComponent<TestView>()->OnTap();
    outsideSignal();
    ctx->Dispatcher().Dispatch<GameEvent::Click>();
    // One tap came through the view's own signal and one through the outside signal.
    EXPECT_EQ(TestMediator::tapped, 2);
    EXPECT_EQ(TestMediator::heard, 1);

    scene->Destroy(*panel);
    fx.Frames(1);
    ASSERT_EQ(ctx->MediatorCount(), 0u);
    // Nothing the mediator declared is left: not the listener, not the connection to a signal
    // that outlives its view.
    outsideSignal();
    ctx->Dispatcher().Dispatch<GameEvent::Click>();
    EXPECT_EQ(TestMediator::tapped, 2);
    EXPECT_EQ(TestMediator::heard, 1);
    EXPECT_TRUE(outsideSignal.Empty());
    EXPECT_EQ(ctx->Dispatcher().ListenerCount(GameEvent::Click), 0u);
}

TEST_F(ContextTest, SceneEndRemovesEveryConnectionOfItsMediators) {
    // The signal is global, so a count of 1 here also shows that earlier tests in the process left
    // no connection behind.
    EXPECT_EQ(outsideSignal.Count(), 1u);
    fx.runtime->LoadScene(0);
    fx.Frames(1);
    EXPECT_EQ(outsideSignal.Count(), 1u);  // the new level's mediator only
    outsideSignal();
    // A connection left over from the old level would make this 2.
    EXPECT_EQ(TestMediator::tapped, 1);
}
