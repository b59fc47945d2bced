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
        Keep(dispatcher.Lifetime(),
             [&dispatcher, obj, method] { dispatcher.RemoveListener<E>(obj, method); });
        return *this;
    }
    // A listener of an event chosen at run time (tables of events): `method` takes nothing or the
    // event's record.
    template <class T, class... A>
    Subscriptions& Listen(EventDispatcher& dispatcher, GameEvent e, T* obj, void (T::*method)(A...)) {
        dispatcher.AddListener(e, obj, method);
        Keep(dispatcher.Lifetime(),
             [&dispatcher, e, obj, method] { dispatcher.RemoveListener(e, obj, method); });
        return *this;
    }
    template <class T, class... Args>
    Subscriptions& Connect(Engine::Signal<Args...>& signal, T* obj, void (T::*method)(Args...)) {
        signal.Connect(obj, method);
        Keep(signal.Lifetime(), [&signal, obj, method] { signal.Disconnect(obj, method); });
        return *this;
    }
    // A free handler (a lambda) owned by `owner`.
    template <class... Args>
    Subscriptions& Connect(Engine::Signal<Args...>& signal, const void* owner,
                           std::function<void(Args...)> fn) {
        signal.Connect(owner, std::move(fn));
        Keep(signal.Lifetime(), [&signal, owner] { signal.Disconnect(owner); });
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
    struct Entry {
        std::weak_ptr<void> source;
        std::function<void()> remove;
    };
    void Keep(std::weak_ptr<void> source, std::function<void()> remove) {
        entries_.push_back(Entry{std::move(source), std::move(remove)});
    }
    std::vector<Entry> entries_;
};

}  // namespace Core
