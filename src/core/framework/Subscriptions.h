#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "platform/engine/Signal.h"

namespace Core {

// Everything an object listens to, declared once: dispatcher listeners and signal connections.
// Clear() (and the destructor) removes all of them, so the owner can never be called afterwards,
// whatever it forgot. A dispatcher or signal that is already gone is skipped. Removing one entry by
// hand beforehand (a handler that unsubscribes itself) is fine: removing it again does nothing.
// An entry whose connection has ended (removed by hand, or its source gone) is dropped at the next
// subscription, and subscribing a connection that is still kept adds no second entry.
class Subscriptions {
  public:
    Subscriptions() = default;
    ~Subscriptions() { Clear(); }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    // Listens to event E: `method` takes nothing or the event's payload.
    template <GameEvent E, class T, class M>
    Subscriptions& Listen(EventDispatcher& dispatcher, T* obj, M method) {
        dispatcher.AddListener<E>(obj, method);
        Keep(
            dispatcher.Lifetime(), {&dispatcher, static_cast<int>(E), Engine::CallbackKey::Of(obj, method)},
            [&dispatcher, obj, method] { return dispatcher.HasListener<E>(obj, method); },
            [&dispatcher, obj, method] { dispatcher.RemoveListener<E>(obj, method); });
        return *this;
    }
    // A listener of an event chosen at run time (tables of events): `method` takes nothing or the
    // event's record.
    template <class T, class... A>
    Subscriptions& Listen(EventDispatcher& dispatcher, GameEvent e, T* obj, void (T::*method)(A...)) {
        dispatcher.AddListener(e, obj, method);
        Keep(
            dispatcher.Lifetime(), {&dispatcher, static_cast<int>(e), Engine::CallbackKey::Of(obj, method)},
            [&dispatcher, e, obj, method] { return dispatcher.HasListener(e, obj, method); },
            [&dispatcher, e, obj, method] { dispatcher.RemoveListener(e, obj, method); });
        return *this;
    }
    template <class T, class... Args>
    Subscriptions& Connect(Engine::Signal<Args...>& signal, T* obj, void (T::*method)(Args...)) {
        signal.Connect(obj, method);
        Keep(
            signal.Lifetime(), {&signal, -1, Engine::CallbackKey::Of(obj, method)},
            [&signal, obj, method] { return signal.Connected(obj, method); },
            [&signal, obj, method] { signal.Disconnect(obj, method); });
        return *this;
    }
    // A free handler (a lambda) owned by `owner`.
    template <class... Args>
    Subscriptions& Connect(Engine::Signal<Args...>& signal, const void* owner,
                           std::function<void(Args...)> fn) {
        signal.Connect(owner, std::move(fn));
        Keep(
            signal.Lifetime(), {&signal, -1, OwnerKey(owner)},
            [&signal, owner] { return signal.Connected(owner); },
            [&signal, owner] { signal.Disconnect(owner); });
        return *this;
    }

    // Removes every listener and connection made through this object.
    void Clear() {
        auto entries = std::move(entries_);
        entries_.clear();
        for (auto& entry : entries)
            if (!entry.source.expired()) entry.remove();
    }
    size_t Count() const { return entries_.size(); }

  private:
    // Which connection an entry stands for: the dispatcher or signal, the event (-1 for a signal), the
    // callback.
    struct Identity {
        const void* source = nullptr;
        int event = -1;
        Engine::CallbackKey key;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        std::weak_ptr<void> source;
        Identity identity;
        std::function<bool()> connected;
        std::function<void()> remove;
        bool Ended() const { return source.expired() || !connected(); }
    };
    static Engine::CallbackKey OwnerKey(const void* owner) {
        Engine::CallbackKey k;
        k.target = owner;
        return k;
    }
    // Called after the connection is made; an entry already standing for it is kept instead.
    void Keep(std::weak_ptr<void> source, Identity identity, std::function<bool()> connected,
              std::function<void()> remove) {
        std::erase_if(entries_, [](const Entry& e) { return e.Ended(); });
        for (const auto& e : entries_)
            if (e.identity == identity) return;
        entries_.push_back(Entry{std::move(source), identity, std::move(connected), std::move(remove)});
    }
    std::vector<Entry> entries_;
};

}  // namespace Core
