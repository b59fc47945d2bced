#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/events/EventPayload.h"
#include "core/events/GameEvent.h"
#include "platform/engine/Signal.h"

namespace Core {

class EventDispatcher;

// An event as listeners see it: the identifier and the payload of that event's type, if it has one.
class EventRecord {
  public:
    GameEvent type;

    bool HasData() const { return data_.has_value(); }
    // The payload when this record is event E; null for a record of another event. The type comes
    // from the event, so it cannot be asked for under another type.
    template <GameEvent E>
    const PayloadOf<E>* Payload() const {
        static_assert(HasPayload<E>, "this event carries no payload");
        if (type != E) return nullptr;
        return std::any_cast<PayloadOf<E>>(&data_);
    }

  private:
    friend class EventDispatcher;
    EventRecord(GameEvent e, std::any data) : type(e), data_(std::move(data)) {}
    std::any data_;
};

// The context's event dispatcher. Each event has one payload type (EventPayload): dispatching
// another type, or a payload with an event that carries none, does not compile, and a listener
// receives the typed value. Delivery is synchronous and re-entrant. Every listener registered when
// a dispatch starts runs before it returns, unless it is removed before its turn; listeners added
// during a dispatch wait for the next one. A listener is identified by (object, method), so
// removing it with a freshly named callback works; removing an unknown listener does nothing.
class EventDispatcher {
  public:
    // A listener of event E: `void M()` ignores the payload; `void M(const P&)` or `void M(P)`
    // receives it, where P is the event's payload type.
    template <GameEvent E, class T, class... A>
    void AddListener(T* obj, void (T::*method)(A...)) {
        static_assert(sizeof...(A) <= 1, "a listener takes the payload or nothing");
        if constexpr (sizeof...(A) == 0) {
            AddListener(E, obj, method);
        } else {
            using P = PayloadOf<E>;
            static_assert(HasPayload<E>, "this event carries no payload; the listener takes nothing");
            static_assert((std::is_same_v<std::remove_cvref_t<A>, P> && ...),
                          "the listener's parameter is not the event's payload type");
            Add(E, Engine::CallbackKey::Of(obj, method),
                [obj, method](const EventRecord& r) { (obj->*method)(*std::any_cast<P>(&r.data_)); });
        }
    }
    // A parameterless listener of an event chosen at run time (tables of events).
    template <class T>
    void AddListener(GameEvent e, T* obj, void (T::*method)()) {
        Add(e, Engine::CallbackKey::Of(obj, method), [obj, method](const EventRecord&) { (obj->*method)(); });
    }
    // A listener of the whole record, for an event chosen at run time (the context's command runner).
    template <class T>
    void AddListener(GameEvent e, T* obj, void (T::*method)(const EventRecord&)) {
        Add(e, Engine::CallbackKey::Of(obj, method),
            [obj, method](const EventRecord& r) { (obj->*method)(r); });
    }
    template <GameEvent E, class T, class M>
    void RemoveListener(T* obj, M method) {
        Remove(E, Engine::CallbackKey::Of(obj, method));
    }
    template <class T, class M>
    void RemoveListener(GameEvent e, T* obj, M method) {
        Remove(e, Engine::CallbackKey::Of(obj, method));
    }
    template <GameEvent E, class T, class M>
    bool HasListener(T* obj, M method) const {
        return Has(E, Engine::CallbackKey::Of(obj, method));
    }
    template <class T, class M>
    bool HasListener(GameEvent e, T* obj, M method) const {
        return Has(e, Engine::CallbackKey::Of(obj, method));
    }
    // Whether any listener of any event targets `obj` (keeps commands alive).
    bool HasListenersOf(const void* obj) const;
    // Removes every listener that targets `obj`.
    void RemoveAllOf(const void* obj);

    template <GameEvent E>
    void Dispatch() {
        static_assert(!HasPayload<E>, "this event carries a payload: pass it");
        Deliver(EventRecord{E, {}});
    }
    template <GameEvent E, class P>
    void Dispatch(P&& payload) {
        using Expected = PayloadOf<E>;
        static_assert(HasPayload<E>, "this event carries no payload");
        static_assert(std::is_same_v<std::remove_cvref_t<P>, Expected> ||
                          (std::is_pointer_v<Expected> && std::is_convertible_v<P, Expected>),
                      "the payload is not the event's payload type");
        Deliver(EventRecord{E, std::any(Expected(std::forward<P>(payload)))});
    }
    // A listener for every event (tools, tests, the autoplayer): called after the event's own listeners.
    int AddObserver(std::function<void(const EventRecord&)> fn);
    void RemoveObserver(int id);

    size_t ListenerCount(GameEvent e) const;
    // Expires when the dispatcher is destroyed.
    std::weak_ptr<void> Lifetime() const { return life_; }

  private:
    struct Entry {
        Engine::CallbackKey key;
        std::function<void(const EventRecord&)> fn;
        bool removed = false;
    };
    void Add(GameEvent e, const Engine::CallbackKey& key, std::function<void(const EventRecord&)> fn);
    void Remove(GameEvent e, const Engine::CallbackKey& key);
    bool Has(GameEvent e, const Engine::CallbackKey& key) const;
    void Deliver(const EventRecord& record);

    std::map<GameEvent, std::vector<std::shared_ptr<Entry>>> listeners_;
    std::map<int, std::function<void(const EventRecord&)>> observers_;
    int nextObserver_ = 1;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace Core
