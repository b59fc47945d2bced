/*
 * Runs whole scenes frame by frame and checks when components wake, start, update, switch off and
 * end. A test hands UseScenes a builder, which the runtime calls for each scene it loads; the
 * builder hangs Recorder components on objects, and these write entries such as "first.OnDestroy"
 * into one shared journal. Load brings the first scene up, Frames or Tick then advance the loop,
 * and the assertions compare positions and counts in the journal. Code that must run in the middle
 * of a frame goes into an Act, because several rules here concern what happens between a request
 * and the end of its frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/engine/Components.h"
#include "platform/engine/Runtime.h"
#include "support/EngineFixture.h"
#include "support/EngineTestSupport.h"

using namespace Engine;
using EngineTest::CountOf;
using EngineTest::IndexOf;
using EngineTest::Recorder;

namespace {

// Runs an action in its Update (once), to act from inside a frame.
class Act : public Component {
  public:
    // May be set again after it has run; a test that needs a second action assigns a new one.
    std::function<void(Act&)> action;
    void Update() override {
        // The member is emptied before the call, so the action runs in one frame only and may
        // itself set a follow-up without losing it.
        if (auto a = std::exchange(action, nullptr)) a(*this);
    }
};

// Counts its routine's steps; the routine lives as long as the component.
class Ticker : public Component {
  public:
    // Points at the test's own counter, so it can still be read after the component is gone. It
    // must be set before the routine takes its first step.
    int* steps = nullptr;
    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        // The loop has no exit of its own. If the counter stands still, something outside stopped
        // the routine.
        for (;;) {
            ++*steps;
            co_await NextFrame{};
        }
    }
};

// Holds references into a hierarchy, for copying.
class Link : public Cloneable<Link> {
  public:
    // One reference to an object and one to a component, since a copy has to translate both kinds.
    GameObject* target = nullptr;
    Recorder* peer = nullptr;
    bool awoken = false;
    void Awake() override { awoken = true; }
    // Called for a copy with the map from originals to their copies. A pointer into the copied
    // tree becomes its counterpart, and a pointer to something outside stays as it was.
    void RemapReferences(const CloneMap& map) override {
        target = map.Remap(target);
        peer = map.Remap(peer);
    }
};

// A component that cannot be copied.
class Unique : public Component {};

// Switches another object off when it is switched off.
class HideOnDisable : public Component {
  public:
    // Must be set before this component is first disabled, as OnDisable uses it unchecked.
    GameObject* other = nullptr;
    // Switches an object off while another is still being switched off, so the set of active
    // components changes in the middle of a destroy.
    void OnDisable() override { other->SetActive(false); }
};

struct SceneTest : ::testing::Test {
    TestSupport::EngineFixture f;
    std::shared_ptr<std::vector<std::string>> journal = EngineTest::NewJournal();
    EngineTest::LogCapture log;

    // Loads at once, outside any frame, whereas LoadScene waits for the end of one. The check is
    // an EXPECT because the ASSERT macros only work in functions returning void.
    Scene& Load(const std::string& name) {
        EXPECT_TRUE(f.runtime->LoadSceneNow(name));
        return *f.runtime->ActiveScene();
    }
};

}  // namespace

// Both scenes come from the same builder, but only "first" gets an Act and hooks. One Tick then
// covers the request, the rest of the frame and the exchange of scenes.
TEST_F(SceneTest, ASceneChangeHappensAtTheEndOfTheFrameAndTheOldSceneEndsFirst) {
    Act* act = nullptr;
    f.UseScenes({"first", "second"}, [&](Scene& s) {
        auto& o = s.Root().CreateChild("Thing");
        o.AddComponent<Recorder>(s.Name(), journal);
        if (s.Name() == "first") {
            act = &o.AddComponent<Act>();
            // The object also carries an Act, which the hooks see too. The cast lets only the
            // Recorder through, so one awake gives exactly one "hook.awake".
            s.AddHooks({[this](Component& c) {
                            if (dynamic_cast<Recorder*>(&c)) journal->push_back("hook.awake");
                        },
                        [this](Component& c) {
                            if (dynamic_cast<Recorder*>(&c)) journal->push_back("hook.destroy");
                        }});
        }
    });
    Load("first");
    act->action = [&](Act&) {
        // Index 1 is "second" in the list given to UseScenes. The call only notes the wish, which
        // the next line proves by reading the active scene's name.
        f.runtime->LoadScene(1);
        journal->push_back(std::string("still ") + f.runtime->ActiveScene()->Name());
    };
    f.runtime->Tick(0.016);
    ASSERT_NE(f.runtime->ActiveScene(), nullptr);
    EXPECT_EQ(f.runtime->ActiveScene()->Name(), "second");
    EXPECT_EQ(f.runtime->SceneLoads(), 2);
    const auto& j = *journal;
    const int requested = IndexOf(j, "still first");
    const int lateUpdate = IndexOf(j, "first.LateUpdate");
    const int oldDestroyed = IndexOf(j, "first.OnDestroy");
    const int hookDestroyed = IndexOf(j, "hook.destroy");
    const int newAwake = IndexOf(j, "second.Awake");
    // A negative index would pass the comparison below without the action ever having run.
    ASSERT_GE(requested, 0);
    // The rest of the frame still ran on the old scene; then it ended completely; then the new one.
    EXPECT_LT(requested, lateUpdate);
    EXPECT_LT(lateUpdate, oldDestroyed);
    EXPECT_LT(IndexOf(j, "first.OnDisable"), oldDestroyed);
    // The hook hears of a destroyed component after the component's own OnDestroy.
    EXPECT_LT(oldDestroyed, hookDestroyed);
    EXPECT_LT(hookDestroyed, newAwake);
    // Hooks belong to the scene they were added to: the Recorder of "second" awakes without adding
    // another entry.
    EXPECT_EQ(CountOf(j, "hook.awake"), 1);
    EXPECT_EQ(CountOf(j, "second.Update"), 0);  // the new scene's first Update is next frame
    f.Frames(1);
    EXPECT_EQ(CountOf(j, "second.Update"), 1);
}

// "broken" is a known scene whose factory throws, while "missing" is not in the build list. The
// factory's text never mentions "missing", so the second error line must name the scene that was
// asked for.
TEST_F(SceneTest, LoadingFailuresReportOneLineAndReturnFalse) {
    f.runtime->SetBuildScenes({"broken"});
    f.runtime->SetSceneFactory([](Runtime&, const std::string&, int) -> std::unique_ptr<Scene> {
        throw std::runtime_error("scenes/broken.json: Canvas: type: unknown component type 'Nope'");
    });
    EXPECT_FALSE(f.runtime->LoadSceneNow("broken"));
    EXPECT_FALSE(f.runtime->LoadSceneNow("missing"));
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("unknown component type 'Nope'"), std::string::npos);
    EXPECT_NE(log.errors[1].find("missing"), std::string::npos);
    // Failed attempts are not counted as loads, and a failed LoadSceneNow leaves the decision to
    // its caller instead of ending the loop.
    EXPECT_EQ(f.runtime->SceneLoads(), 0);
    EXPECT_EQ(f.runtime->ActiveScene(), nullptr);
    EXPECT_FALSE(f.runtime->QuitRequested());

    // A change asked for during play that cannot be built leaves nothing to run: the loop stops.
    f.runtime->LoadScene("broken");
    f.Frames(1);
    EXPECT_TRUE(f.runtime->QuitRequested());
    EXPECT_EQ(f.runtime->ExitCode(), 2);
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsSurviveAndKeepUpdating) {
    Recorder* keeper = nullptr;
    f.UseScenes({"level"}, [&](Scene& s) {
        // The count is read while the scene is still being built, before this load is added to it.
        // The three builds therefore name their objects Keeper0, Keeper1 and Keeper2.
        auto& o = s.Root().CreateChild("Keeper" + std::to_string(f.runtime->SceneLoads()));
        auto& r = o.AddComponent<Recorder>(o.name, journal);
        // Only the first build finds this null. Later builds create ordinary objects, which end
        // with their scene.
        if (!keeper) {
            keeper = &r;
            f.runtime->DontDestroyOnLoad(o);
        }
    });
    Load("level");
    f.Frames(1);
    f.runtime->LoadScene(0);  // waits for the end of the next frame
    f.Frames(1);
    f.runtime->LoadScene("level");
    f.Frames(1);
    EXPECT_EQ(CountOf(*journal, "Keeper0.OnDestroy"), 0);
    EXPECT_EQ(CountOf(*journal, "Keeper0.Awake"), 1);
    // Three single frames ran, and the keeper was updated in all of them, including the two that
    // ended with a scene change.
    EXPECT_EQ(keeper->updates, 3);
    EXPECT_EQ(keeper->Object().GetScene(), &f.runtime->PersistentScene());
    EXPECT_EQ(CountOf(*journal, "Keeper1.OnDestroy"), 1);  // a plain object of a replaced scene ends
}

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstUpdateAndWaitsForActivation) {
    f.UseScenes({"s"}, [&](Scene& s) {
        s.Root().CreateChild("On").AddComponent<Recorder>("on", journal);
        auto& off = s.Root().CreateChild("Off");
        // Switched off before Inner exists. Inner's own flag stays on, so it is inactive only
        // through its parent.
        off.SetActive(false);
        off.CreateChild("Inner").AddComponent<Recorder>("inner", journal);
    });
    Scene& s = Load("s");
    f.Frames(3);
    const auto& j = *journal;
    EXPECT_EQ(CountOf(j, "on.Start"), 1);
    EXPECT_LT(IndexOf(j, "on.Start"), IndexOf(j, "on.Update"));
    EXPECT_EQ(CountOf(j, "on.Update"), 3);
    EXPECT_EQ(CountOf(j, "inner.Awake"), 1);  // awoken with the scene, but not enabled or started
    EXPECT_EQ(CountOf(j, "inner.OnEnable"), 0);
    EXPECT_EQ(CountOf(j, "inner.Start"), 0);
    // Switching on between frames calls OnEnable immediately, but Start waits for the next frame.
    // Of the two frames that follow, the first brings Start and an Update and the second another
    // Update, which makes 2.
    s.Find("Off")->SetActive(true);
    EXPECT_EQ(CountOf(j, "inner.OnEnable"), 1);
    f.Frames(2);
    EXPECT_EQ(CountOf(j, "inner.Start"), 1);
    EXPECT_EQ(CountOf(j, "inner.Update"), 2);
    s.Find("Off")->SetActive(false);
    EXPECT_EQ(CountOf(j, "inner.OnDisable"), 1);
    f.Frames(1);
    EXPECT_EQ(CountOf(j, "inner.Update"), 2);
}

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndStopsTheObjectsRoutines) {
    int steps = 0;
    Act* act = nullptr;
    f.UseScenes({"s"}, [&](Scene& s) {
        // Actor stands first in the tree, so its action runs before Doomed's turn in the same
        // frame. That is why "doomed.Update" stays at 2 although a third frame begins with Doomed
        // alive.
        act = &s.Root().CreateChild("Actor").AddComponent<Act>();
        auto& doomed = s.Root().CreateChild("Doomed");
        doomed.AddComponent<Recorder>("doomed", journal);
        doomed.AddComponent<Ticker>().steps = &steps;
        doomed.CreateChild("Child").AddComponent<Recorder>("child", journal);
        s.Root().CreateChild("Later").AddComponent<Recorder>("later", journal);
    });
    Scene& s = Load("s");
    f.Frames(2);
    // The routine takes one step per frame, counting the first, so two frames give 2.
    ASSERT_EQ(steps, 2);
    GameObject* doomed = s.Find("Doomed");
    GameObject* child = s.Find("Doomed/Child");
    bool inactiveAtOnce = false;
    act->action = [&](Act& a) {
        journal->push_back("destroy requested");
        a.GetScene().Destroy(*doomed);
        // Reading both objects after Destroy is allowed because they are only freed at the end of
        // the frame. Child is inactive through its parent.
        inactiveAtOnce = !doomed->ActiveInHierarchy() && !child->ActiveInHierarchy();
    };
    f.Frames(1);
    const auto& j = *journal;
    EXPECT_TRUE(inactiveAtOnce);
    EXPECT_EQ(steps, 2);  // its routine did not advance in the frame it was destroyed
    const int requested = IndexOf(j, "destroy requested");
    EXPECT_LT(requested, IndexOf(j, "doomed.OnDisable"));
    EXPECT_LT(IndexOf(j, "doomed.OnDisable"), IndexOf(j, "doomed.OnDestroy"));
    // OnDestroy waits until the frame's other work is done.
    EXPECT_GT(IndexOf(j, "doomed.OnDestroy"), EngineTest::LastIndexOf(j, "later.LateUpdate"));
    EXPECT_EQ(CountOf(j, "doomed.Update"), 2);
    // A child ends with its parent, and only once.
    EXPECT_EQ(CountOf(j, "child.OnDestroy"), 1);
    EXPECT_EQ(s.Find("Doomed"), nullptr);
    f.Frames(2);
    EXPECT_EQ(steps, 2);
    // The Ticker's endless routine was the only one, so an empty list shows it was removed and not
    // merely paused.
    EXPECT_EQ(f.runtime->Routines().Count(), 0u);
}

// Objects destroyed during Update, with and without handlers that change other objects: the rest
// of the frame walks exactly the components still on active objects.
TEST_F(SceneTest, LateUpdateOfADestroyFrameSkipsWhatTheDestroysSwitchedOff) {
    Act* act = nullptr;
    f.UseScenes({"s"}, [&](Scene& s) {
        act = &s.Root().CreateChild("Actor").AddComponent<Act>();
        auto& doomed = s.Root().CreateChild("Doomed");
        doomed.AddComponent<Recorder>("doomed", journal);
        doomed.CreateChild("Child").AddComponent<Recorder>("child", journal);
        auto& other = s.Root().CreateChild("Other");
        other.AddComponent<Recorder>("other", journal);
        auto& hider = s.Root().CreateChild("Hider");
        hider.AddComponent<Recorder>("hider", journal);
        // Destroying Hider disables this component, which in turn switches Other off. Other is
        // never destroyed itself, yet it must fall silent in the same frame.
        hider.AddComponent<HideOnDisable>().other = &other;
        s.Root().CreateChild("Later").AddComponent<Recorder>("later", journal);
    });
    Scene& s = Load("s");
    f.Frames(2);
    struct Case {
        const char* name;
        std::vector<const char*> destroyed;  // in this order, from an Update
        std::vector<const char*> quiet;      // no LateUpdate in that frame, nothing after
    };
    // The cases share one scene and run in this order, so an object destroyed by one case cannot
    // be used by a later one.
    const Case cases[] = {
        {"only the object's own flag", {"Doomed"}, {"doomed", "child"}},
        {"a handler switches another object off", {"Hider"}, {"hider", "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> objects;
        for (const char* name : c.destroyed) objects.push_back(s.Find(name));
        for (GameObject* o : objects) ASSERT_NE(o, nullptr);
        // The action refers to this round's list. It runs inside the Frames call below, while that
        // list still exists.
        act->action = [&](Act& a) {
            for (GameObject* o : objects) a.GetScene().Destroy(*o);
        };
        // Emptied before each measured frame, so the counts below belong to that frame alone.
        journal->clear();
        f.Frames(1);
        EXPECT_EQ(CountOf(*journal, "later.LateUpdate"), 1);
        for (const char* tag : c.quiet)
            EXPECT_EQ(CountOf(*journal, std::string(tag) + ".LateUpdate"), 0) << tag;
        journal->clear();
        f.Frames(1);
        EXPECT_EQ(CountOf(*journal, "later.Update"), 1);
        EXPECT_EQ(CountOf(*journal, "later.LateUpdate"), 1);
        for (const char* tag : c.quiet) EXPECT_EQ(CountOf(*journal, std::string(tag) + ".Update"), 0) << tag;
    }
}

TEST_F(SceneTest, InstantiateCopiesTheTreeAndRemapsReferencesInsideIt) {
    f.UseScenes({"s"}, [&](Scene& s) {
        auto& outside = s.Root().CreateChild("Outside");
        outside.AddComponent<Recorder>("outside", journal);
        auto& prefab = s.Root().CreateChild("Prefab");
        prefab.rect.anchoredPosition = {12.f, 34.f};
        prefab.rect.sizeDelta = {50.f, 60.f};
        // Has no way to be copied. The copy is made without it, and one error line names the
        // object.
        prefab.AddComponent<Unique>();
        auto& body = prefab.CreateChild("Body");
        auto& rec = body.AddComponent<Recorder>("body", journal);
        auto& link = prefab.AddComponent<Link>();
        // These two point inside the prefab and must be translated. Those on External point
        // outside it and must not be.
        link.target = &body;
        link.peer = &rec;
        auto& external = prefab.CreateChild("External").AddComponent<Link>();
        external.target = &outside;
        external.peer = outside.GetComponent<Recorder>();
    });
    Scene& s = Load("s");
    GameObject& prefab = *s.Find("Prefab");
    GameObject& holder = s.Root().CreateChild("Holder");
    GameObject& copy = s.Instantiate(prefab, holder);

    EXPECT_EQ(copy.Parent(), &holder);
    EXPECT_EQ(copy.rect.anchoredPosition, (Vec2{12.f, 34.f}));
    EXPECT_EQ(copy.rect.sizeDelta, (Vec2{50.f, 60.f}));
    auto* link = copy.GetComponent<Link>();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->awoken);  // the scene is live: the copy awoke at once
    EXPECT_EQ(link->target, copy.Find("Body"));
    // Component references are translated like object references: the copy's link finds the
    // Recorder on the copied Body, not the original's.
    EXPECT_EQ(link->peer, copy.Find("Body")->GetComponent<Recorder>());
    EXPECT_NE(link->peer, prefab.Find("Body")->GetComponent<Recorder>());
    auto* external = copy.Find("External")->GetComponent<Link>();
    EXPECT_EQ(external->target, s.Find("Outside"));  // references leaving the copy stay
    EXPECT_EQ(copy.GetComponent<Unique>(), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("Prefab"), std::string::npos);
    // One awake for the original at load and one for the copy. The copied Recorder thus kept its
    // tag and still writes to the same journal.
    EXPECT_EQ(CountOf(*journal, "body.Awake"), 2);
}
