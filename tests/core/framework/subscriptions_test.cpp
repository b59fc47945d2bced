/*
 * Checks how a holder of event and signal connections ends them: by Clear, by its own destruction,
 * by hand, and after the sources have gone. The tests give an Owner a dispatcher, register its
 * member functions through its Subscriptions, and read the counters its handlers change.
 * ListenerCount, Empty and Signal::Count show what the sources still hold, while
 * Subscriptions::Count shows what the holder still records, so both ends of a connection are
 * checked.
 */
#include "core/framework/Subscriptions.h"

#include <gtest/gtest.h>

#include <memory>

using Data::GameEvent;

namespace {

struct Owner {
    // Must be set before LevelFailed is dispatched to OnOnce, which dereferences it; the other
    // handlers do not use it.
    Core::EventDispatcher* d = nullptr;
    Core::Subscriptions subscriptions;
    int clicks = 0, percents = 0, signals = 0, once = 0;
    void OnClick() { ++clicks; }
    void OnPercent(std::uint8_t p) { percents += p; }
    void OnSignal(int n) { signals += n; }
    // The one-shot pattern: the handler unsubscribes itself first thing.
    void OnOnce() {
        // This runs while the dispatcher is still calling this very handler, so Dispatch has to
        // cope with its listeners changing under it.
        d->RemoveListener<GameEvent::LevelFailed>(this, &Owner::OnOnce);
        ++once;
    }
};

}  // namespace

TEST(Subscriptions, ClearRemovesEveryListenerAndConnection) {
    Core::EventDispatcher d;
    Engine::Signal<int> signal;
    Owner o;
    o.d = &d;
    // The chain mixes both forms of Listen: the event as a template argument, and the event as an
    // ordinary argument.
    o.subscriptions.Listen<GameEvent::Click>(d, &o, &Owner::OnClick)
        .Listen<GameEvent::LevelWin>(d, &o, &Owner::OnPercent)
        .Listen(d, GameEvent::ShopOpen, &o, &Owner::OnClick)
        .Connect(signal, &o, &Owner::OnSignal);
    d.Dispatch<GameEvent::Click>();
    // The braces give the payload the exact type that OnPercent takes; a plain 40 would be an int.
    d.Dispatch<GameEvent::LevelWin>(std::uint8_t{40});
    d.Dispatch<GameEvent::ShopOpen>();
    signal(3);
    // OnClick serves two events, so one Click and one ShopOpen make 2.
    EXPECT_EQ(o.clicks, 2);
    EXPECT_EQ(o.percents, 40);
    EXPECT_EQ(o.signals, 3);

    o.subscriptions.Clear();
    d.Dispatch<GameEvent::Click>();
    d.Dispatch<GameEvent::LevelWin>(std::uint8_t{40});
    d.Dispatch<GameEvent::ShopOpen>();
    signal(3);
    // The totals equal those before Clear, so none of the second round reached a handler.
    EXPECT_EQ(o.clicks, 2);
    EXPECT_EQ(o.percents, 40);
    EXPECT_EQ(o.signals, 3);
    EXPECT_TRUE(signal.Empty());
    EXPECT_EQ(o.subscriptions.Count(), 0u);
}

TEST(Subscriptions, ASelfRemovingHandlerRunsOnceAndClearingAfterwardsIsHarmless) {
    Core::EventDispatcher d;
    Owner o;
    o.d = &d;
    o.subscriptions.Listen<GameEvent::LevelFailed>(d, &o, &Owner::OnOnce);
    d.Dispatch<GameEvent::LevelFailed>();
    d.Dispatch<GameEvent::LevelFailed>();
    EXPECT_EQ(o.once, 1);
    // The listener has already removed itself, so Clear meets a connection that no longer exists.
    o.subscriptions.Clear();
    EXPECT_EQ(d.ListenerCount(GameEvent::LevelFailed), 0u);
}

TEST(Subscriptions, SourcesThatAreGoneAreSkipped) {
    // Declared outside the block so that it outlives both sources, which are destroyed at the
    // closing brace.
    Owner o;
    {
        auto d = std::make_unique<Core::EventDispatcher>();
        auto signal = std::make_unique<Engine::Signal<int>>();
        o.d = d.get();
        o.subscriptions.Listen<GameEvent::Click>(*d, &o, &Owner::OnClick)
            .Connect(*signal, &o, &Owner::OnSignal);
    }
    o.subscriptions.Clear();  // neither the dispatcher nor the signal is touched
    EXPECT_EQ(o.subscriptions.Count(), 0u);
}

TEST(Subscriptions, DestroyingTheHolderDisconnects) {
    Core::EventDispatcher d;
    Engine::Signal<int> signal;
    {
        // The inner block ends the owner first, leaving the dispatcher and the signal alive to be
        // asked what they still hold.
        Owner o;
        o.d = &d;
        o.subscriptions.Listen<GameEvent::Click>(d, &o, &Owner::OnClick)
            .Connect(signal, &o, &Owner::OnSignal);
    }
    EXPECT_EQ(d.ListenerCount(GameEvent::Click), 0u);
    EXPECT_TRUE(signal.Empty());
}

// One rule for the dispatcher and for signals: a second connection of the same object and member
// (through Subscriptions or directly) is the one connection, called once and removed once.
TEST(Subscriptions, ASecondConnectionOfTheSameMemberIsTheSameConnection) {
    Core::EventDispatcher d;
    Engine::Signal<int> signal;
    Owner o;
    o.d = &d;
    o.subscriptions.Listen<GameEvent::Click>(d, &o, &Owner::OnClick).Connect(signal, &o, &Owner::OnSignal);
    o.subscriptions.Listen<GameEvent::Click>(d, &o, &Owner::OnClick).Connect(signal, &o, &Owner::OnSignal);
    d.AddListener<GameEvent::Click>(&o, &Owner::OnClick);
    signal.Connect(&o, &Owner::OnSignal);
    d.Dispatch<GameEvent::Click>();
    signal(3);
    EXPECT_EQ(o.clicks, 1);
    EXPECT_EQ(o.signals, 3);
    EXPECT_EQ(d.ListenerCount(GameEvent::Click), 1u);
    EXPECT_EQ(signal.Count(), 1u);
    // Six connection calls were made, four of them through the holder, yet it records just one
    // listener and one signal connection.
    EXPECT_EQ(o.subscriptions.Count(), 2u);

    // A free handler under one owner key: the first one stays.
    int first = 0, second = 0;
    // The address of first serves as the owner key for both lambdas; std::function objects cannot
    // be compared with each other, so the key has to tell connections apart.
    signal.Connect(&first, std::function<void(int)>([&](int) { ++first; }));
    signal.Connect(&first, std::function<void(int)>([&](int) { ++second; }));
    signal(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // The same signal(1) also reached OnSignal: 3 + 1 = 4.
    EXPECT_EQ(o.signals, 4);

    // One removal must be enough, although the member was registered three times.
    d.RemoveListener<GameEvent::Click>(&o, &Owner::OnClick);
    signal.Disconnect(&o, &Owner::OnSignal);
    d.Dispatch<GameEvent::Click>();
    signal(3);
    EXPECT_EQ(o.clicks, 1);
    EXPECT_EQ(o.signals, 4);
}

// A window that follows a button while it is shown: connected on show, disconnected by hand on hide.
TEST(Subscriptions, ConnectionsEndedByHandAreDropped) {
    Core::EventDispatcher d;
    Engine::Signal<int> signal;
    Owner o;
    o.d = &d;
    // If records of ended connections were kept, 1000 rounds would leave 2000 of them.
    for (int i = 0; i < 1000; ++i) {
        o.subscriptions.Connect(signal, &o, &Owner::OnSignal)
            .Listen<GameEvent::Click>(d, &o, &Owner::OnClick);
        signal.Disconnect(&o, &Owner::OnSignal);
        d.RemoveListener<GameEvent::Click>(&o, &Owner::OnClick);
    }
    // The bound of 2 lets the pair from the last round linger until the next call on the holder.
    EXPECT_LE(o.subscriptions.Count(), 2u);
    o.subscriptions.Connect(signal, &o, &Owner::OnSignal);
    // Exactly 1 means that connecting again also dropped the stale record of the Click listener.
    EXPECT_EQ(o.subscriptions.Count(), 1u);
    signal(2);
    EXPECT_EQ(o.signals, 2);
    o.subscriptions.Clear();
    EXPECT_TRUE(signal.Empty());
}
