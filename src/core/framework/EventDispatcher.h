#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/events/GameEvent.h"
#include "platform/engine/Log.h"
#include "platform/engine/Signal.h"

namespace Core {

using Data::GameEvent;

// An event as listeners see it: the identifier and an optional payload.
struct EventRecord {
    GameEvent type;
    std::any data;

    bool HasData() const { return data.has_value(); }
    // The payload as T. A payload of another type is a programming error: it is logged and T's
    // empty value is returned.
    template <class T>
    T Data() const {
        if (const T* p = std::any_cast<T>(&data)) return *p;
        Engine::Log::Error(std::string("Event ") + std::string(Data::GameEventName(type)) +
                           " payload is not " + typeid(T).name());
        return T{};
    }
};

// The context's event dispatcher. Delivery is synchronous and re-entrant. Every listener registered
// when a dispatch starts runs before it returns, unless it is removed before its turn; listeners
// added during a dispatch wait for the next one. A listener is identified by (object, method), so
// removing it with a freshly named callback works; removing an unknown listener does nothing.
class EventDispatcher {
  public:
    template <class T>
    void AddListener(GameEvent e, T* obj, void (T::*method)()) {
        Add(e, Engine::CallbackKey::Of(obj, method), [obj, method](const EventRecord&) { (obj->*method)(); });
    }
    template <class T>
    void AddListener(GameEvent e, T* obj, void (T::*method)(const EventRecord&)) {
        Add(e, Engine::CallbackKey::Of(obj, method),
            [obj, method](const EventRecord& r) { (obj->*method)(r); });
    }
    template <class T, class M>
    void RemoveListener(GameEvent e, T* obj, M method) {
        Remove(e, Engine::CallbackKey::Of(obj, method));
    }
    template <class T, class M>
    bool HasListener(GameEvent e, T* obj, M method) const {
        return Has(e, Engine::CallbackKey::Of(obj, method));
    }
    // Whether any listener of any event targets `obj` (keeps commands alive).
    bool HasListenersOf(const void* obj) const;
    // Removes every listener that targets `obj`.
    void RemoveAllOf(const void* obj);

    void Dispatch(GameEvent e) { Deliver(EventRecord{e, {}}); }
    template <class P>
    void Dispatch(GameEvent e, P&& payload) {
        Deliver(EventRecord{e, std::any(std::forward<P>(payload))});
    }
    // A listener for every event (tools, tests, the autoplayer): called after the event's own listeners.
    int AddObserver(std::function<void(const EventRecord&)> fn);
    void RemoveObserver(int id);

    size_t ListenerCount(GameEvent e) const;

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
};

}  // namespace Core
