/*
 * Checks that a subscriptions holder takes back the listeners and signal connections declared
 * through it, both on Clear and on destruction. Owner keeps the holder next to the counters its
 * handlers raise, so a delivery that comes after the clean-up shows as a changed counter. The
 * harder cases are a handler that has already removed itself and sources destroyed before the
 * holder.
 */
#include "core/framework/Subscriptions.h"

#include <gtest/gtest.h>

#include <memory>

using Data::GameEvent;

namespace {

struct Owner {
    Core::EventDispatcher* d = nullptr;
    Core::Subscriptions subscriptions;
    int clicks = 0, percents = 0, signals = 0, once = 0;
    void OnClick() { ++clicks; }
    void OnPercent(std::uint8_t p) { percents += p; }
    void OnSignal(int n) { signals += n; }
    // The one-shot pattern: the handler unsubscribes itself first thing.
    void OnOnce() {
        // Goes straight to the dispatcher and not through the holder, so a later Clear meets an
        // entry whose listener is already gone.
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
    // The calls chain, and the event can be given as a template argument or as a run-time value.
    // Click and ShopOpen share OnClick, so one dispatch of each brings `clicks` to 2.
    o.subscriptions.Listen<GameEvent::Click>(d, &o, &Owner::OnClick)
        .Listen<GameEvent::LevelWin>(d, &o, &Owner::OnPercent)
        .Listen(d, GameEvent::ShopOpen, &o, &Owner::OnClick)
        .Connect(signal, &o, &Owner::OnSignal);
    d.Dispatch<GameEvent::Click>();
    d.Dispatch<GameEvent::LevelWin>(std::uint8_t{40});
    d.Dispatch<GameEvent::ShopOpen>();
    signal(3);
    EXPECT_EQ(o.clicks, 2);
    EXPECT_EQ(o.percents, 40);
    EXPECT_EQ(o.signals, 3);

    o.subscriptions.Clear();
    d.Dispatch<GameEvent::Click>();
    d.Dispatch<GameEvent::LevelWin>(std::uint8_t{40});
    d.Dispatch<GameEvent::ShopOpen>();
    signal(3);
    // Had anything stayed connected, these would read 4, 80 and 6.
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
    o.subscriptions.Clear();
    EXPECT_EQ(d.ListenerCount(GameEvent::LevelFailed), 0u);
}

TEST(Subscriptions, SourcesThatAreGoneAreSkipped) {
    Owner o;
    {
        auto d = std::make_unique<Core::EventDispatcher>();
        auto signal = std::make_unique<Engine::Signal<int>>();
        // This pointer dangles once the block ends, so no handler that uses it may run afterwards.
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
        // Declared inside the block so that it dies while the dispatcher and signal still live and
        // can be inspected.
        Owner o;
        o.d = &d;
        o.subscriptions.Listen<GameEvent::Click>(d, &o, &Owner::OnClick)
            .Connect(signal, &o, &Owner::OnSignal);
    }
    EXPECT_EQ(d.ListenerCount(GameEvent::Click), 0u);
    EXPECT_TRUE(signal.Empty());
}
