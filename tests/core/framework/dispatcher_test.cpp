/*
 * Checks the event dispatcher on its own: delivery order, payloads, what makes two listeners the
 * same, and what happens when a handler changes the listener list or dispatches again. Small
 * handler structs write to a log that the test owns, and the order of its entries is the evidence.
 * Each test builds its own dispatcher and handlers, so nothing carries over between them. The last
 * test ties event numbers to their enum values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "data/LevelSettings.h"

using Core::EventDispatcher;
using Core::EventRecord;
using Data::GameEvent;

namespace {

// Tests fill this by position (dispatcher, log, name), so the field order matters. Handlers write
// through `log` without a check, so it must be set before a dispatch reaches them.
struct Listener {
    EventDispatcher* d = nullptr;
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnPlain() { log->push_back(name); }
    void OnOther() { log->push_back(name + "-other"); }
    // to_string promotes the byte to an integer, so 7 is logged as "a:7" and not as a character.
    void OnPercent(std::uint8_t percent) { log->push_back(name + ":" + std::to_string(percent)); }
    void OnGoals(const std::vector<Data::GoalConfig>& goals) {
        log->push_back(name + ":" + std::to_string(goals.size()));
    }
};

// Removes another listener when called.
struct Remover {
    EventDispatcher* d = nullptr;
    Listener* victim = nullptr;
    std::vector<std::string>* log = nullptr;
    // Logs before removing, so the log proves this handler ran even when the victim leaves no
    // entry.
    void On() {
        log->push_back("remover");
        d->RemoveListener<GameEvent::Click>(victim, &Listener::OnPlain);
    }
};

// Removes and re-adds itself while handling, like the level-start command does with clicks.
struct SelfReAdder {
    EventDispatcher* d = nullptr;
    int calls = 0;
    void On() {
        ++calls;
        // The new registration joins the list while the dispatch is still running. If a dispatch
        // also served such newcomers, this handler would be called again without end.
        d->RemoveListener<GameEvent::UpdateStates>(this, &SelfReAdder::On);
        d->AddListener<GameEvent::UpdateStates>(this, &SelfReAdder::On);
    }
};

struct Adder {
    EventDispatcher* d = nullptr;
    Listener* late = nullptr;
    // Adds on each call, so a second dispatch tries to register the same listener again.
    void On() { d->AddListener<GameEvent::Click>(late, &Listener::OnPlain); }
};

struct Nester {
    EventDispatcher* d = nullptr;
    std::vector<std::string>* log = nullptr;
    void OnOuter() {
        // The two entries around the inner dispatch show whether the inner listeners ran inside it
        // or were put off.
        log->push_back("outer-begin");
        d->Dispatch<GameEvent::LevelFailed>();
        log->push_back("outer-end");
    }
    void OnInner() { log->push_back("inner"); }
};

}  // namespace

TEST(EventDispatcher, DeliversInRegistrationOrderWithAndWithoutPayload) {
    EventDispatcher d;
    std::vector<std::string> log;
    Listener a{&d, &log, "a"}, b{&d, &log, "b"};
    d.AddListener<GameEvent::LevelWin>(&a, &Listener::OnPercent);
    d.AddListener<GameEvent::LevelWin>(&b, &Listener::OnPlain);  // ignores the payload
    d.Dispatch<GameEvent::LevelWin>(std::uint8_t{7});
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b"}));
    // A payload that is not a scalar reaches the listener as it was dispatched.
    d.AddListener<GameEvent::GoalsGenerated>(&a, &Listener::OnGoals);
    d.Dispatch<GameEvent::GoalsGenerated>(std::vector<Data::GoalConfig>(3));
    // The log still holds the two LevelWin entries, so only its last one is compared.
    EXPECT_EQ(log.back(), "a:3");
}

TEST(EventDispatcher, RecordsHandOutOnlyTheirOwnEventsPayload) {
    EventDispatcher d;
    std::vector<EventRecord> seen;
    // Records are copied out and read after the dispatches have ended, so a payload has to stay
    // readable through a copy of its record.
    d.AddObserver([&](const EventRecord& r) { seen.push_back(r); });
    d.Dispatch<GameEvent::LevelWin>(std::uint8_t{80});
    d.Dispatch<GameEvent::LevelFailed>();
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_NE(seen[0].Payload<GameEvent::LevelWin>(), nullptr);
    EXPECT_EQ(*seen[0].Payload<GameEvent::LevelWin>(), 80);
    // Asking with the wrong event gives null instead of reading the number 80 as another type.
    EXPECT_EQ(seen[0].Payload<GameEvent::RVShown>(), nullptr);  // another event's payload
    EXPECT_FALSE(seen[1].HasData());
}

TEST(EventDispatcher, ListenerIdentityIsObjectAndMethod) {
    EventDispatcher d;
    std::vector<std::string> log;
    Listener a{&d, &log, "a"};
    d.AddListener<GameEvent::Click>(&a, &Listener::OnPlain);
    d.AddListener<GameEvent::Click>(&a, &Listener::OnOther);  // another method: another listener
    // A freshly named callback for the same object and method removes the registration.
    d.RemoveListener<GameEvent::Click>(&a, &Listener::OnPlain);
    EXPECT_FALSE(d.HasListener<GameEvent::Click>(&a, &Listener::OnPlain));
    EXPECT_TRUE(d.HasListener<GameEvent::Click>(&a, &Listener::OnOther));
    d.Dispatch<GameEvent::Click>();
    // OnPlain was registered first, so its entry would come before "a-other" had the removal
    // missed it.
    EXPECT_EQ(log, (std::vector<std::string>{"a-other"}));
}

TEST(EventDispatcher, RemovingUnknownOrTwiceDoesNothing) {
    EventDispatcher d;
    std::vector<std::string> log;
    Listener a{&d, &log, "a"}, b{&d, &log, "b"};
    d.RemoveListener<GameEvent::Click>(&a, &Listener::OnPlain);  // never added
    d.AddListener<GameEvent::Click>(&b, &Listener::OnPlain);
    d.RemoveListener<GameEvent::Click>(&b, &Listener::OnPlain);
    d.RemoveListener<GameEvent::Click>(&b, &Listener::OnPlain);     // twice
    d.RemoveListener<GameEvent::LevelWin>(&b, &Listener::OnPlain);  // other event
    // A registration that survived the removals would show up in the log here.
    d.Dispatch<GameEvent::Click>();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d.ListenerCount(GameEvent::Click), 0u);
}

TEST(EventDispatcher, ListenerRemovedBeforeItsTurnIsNotCalled) {
    EventDispatcher d;
    std::vector<std::string> log;
    Listener victim{&d, &log, "victim"};
    Remover remover{&d, &victim, &log};
    // The remover must be registered first. The other way round the victim would have had its turn
    // before it was removed.
    d.AddListener<GameEvent::Click>(&remover, &Remover::On);
    d.AddListener<GameEvent::Click>(&victim, &Listener::OnPlain);
    d.Dispatch<GameEvent::Click>();
    EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
}

TEST(EventDispatcher, ListenerAddedDuringDispatchWaitsForTheNextOne) {
    EventDispatcher d;
    std::vector<std::string> log;
    Listener late{&d, &log, "late"};
    Adder adder{&d, &late};
    d.AddListener<GameEvent::Click>(&adder, &Adder::On);
    d.Dispatch<GameEvent::Click>();
    EXPECT_TRUE(log.empty());
    d.Dispatch<GameEvent::Click>();
    // The second dispatch runs Adder again as well, yet `late` is called just once, from the
    // registration made during the first dispatch.
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST(EventDispatcher, ReAddingItselfDuringDispatchRunsOncePerDispatch) {
    EventDispatcher d;
    SelfReAdder s{&d};
    d.AddListener<GameEvent::UpdateStates>(&s, &SelfReAdder::On);
    d.Dispatch<GameEvent::UpdateStates>();
    EXPECT_EQ(s.calls, 1);
    d.Dispatch<GameEvent::UpdateStates>();
    EXPECT_EQ(s.calls, 2);
}

TEST(EventDispatcher, NestedDispatchCompletesBeforeTheOuterGoesOn) {
    EventDispatcher d;
    std::vector<std::string> log;
    Nester n{&d, &log};
    Listener after{&d, &log, "after"};
    d.AddListener<GameEvent::Click>(&n, &Nester::OnOuter);
    d.AddListener<GameEvent::Click>(&after, &Listener::OnPlain);
    // Registered for a different event, so OnInner runs only through the dispatch inside OnOuter
    // and not through Click.
    d.AddListener<GameEvent::LevelFailed>(&n, &Nester::OnInner);
    d.Dispatch<GameEvent::Click>();
    // "after" comes last because the outer dispatch reaches its second listener only when OnOuter,
    // with the inner dispatch inside it, has returned.
    EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner", "outer-end", "after"}));
}

TEST(EventDispatcher, EventValuesKeepTheirNumbers) {
    // Settings assets store events by number.
    struct Case {
        GameEvent e;
        int value;
    };
    // The chosen values sit at the edges of the gaps tested below: 27 and 31 enclose 28 to 30, 36
    // and 39 enclose 37 and 38, and 53 comes right before 54.
    const Case cases[] = {{GameEvent::LevelStart, 0},      {GameEvent::AdsDisabled, 27},
                          {GameEvent::ProgressUpdate, 31}, {GameEvent::StoreClosed, 36},
                          {GameEvent::GlassUpdate, 39},    {GameEvent::Click, 53}};
    for (auto c : cases) {
        EXPECT_EQ(static_cast<int>(c.e), c.value);
        EXPECT_EQ(Data::GameEventFromInt(c.value), c.e);
    }
    // A number without an event gives an empty optional rather than an enum value out of thin air;
    // the gap is printed to tell which one failed.
    for (int gap : {28, 29, 30, 37, 38, 54}) EXPECT_FALSE(Data::GameEventFromInt(gap).has_value()) << gap;
}
