/*
 * Keeps an ordered listener list per event and delivers each record synchronously, listeners first
 * and observers after. Entries are shared pointers, so a delivery in progress can walk its own
 * copy of the list while callbacks add or remove listeners. Every removal therefore both flags the
 * entry and erases it.
 */
#include "core/framework/EventDispatcher.h"

#include <algorithm>

namespace Core {

void EventDispatcher::Add(GameEvent e, const Engine::CallbackKey& key,
                          std::function<void(const EventRecord&)> fn) {
    auto& list = listeners_[e];
    // Adding the same listener twice keeps one registration.
    for (auto& entry : list)
        if (entry->key == key) return;
    list.push_back(std::make_shared<Entry>(Entry{key, std::move(fn), false}));
}

void EventDispatcher::Remove(GameEvent e, const Engine::CallbackKey& key) {
    auto it = listeners_.find(e);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(), [&](auto& entry) { return entry->key == key; });
    if (found == list.end()) return;
    (*found)->removed = true;
    // Erasing affects later dispatches only; a running one still holds the entry in its snapshot
    // and relies on the flag.
    list.erase(found);
}

bool EventDispatcher::Has(GameEvent e, const Engine::CallbackKey& key) const {
    auto it = listeners_.find(e);
    if (it == listeners_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](auto& entry) { return entry->key == key; });
}

// The context calls this after a command has run, to decide whether to keep it.
bool EventDispatcher::HasListenersOf(const void* obj) const {
    for (auto& [e, list] : listeners_)
        for (auto& entry : list)
            if (entry->key.target == obj) return true;
    return false;
}

void EventDispatcher::RemoveAllOf(const void* obj) {
    for (auto& [e, list] : listeners_) {
        // The flags are set before the erase, while the list still reaches the entries, so a
        // target can be destroyed in the middle of a dispatch without being called again.
        for (auto& entry : list)
            if (entry->key.target == obj) entry->removed = true;
        std::erase_if(list, [obj](auto& entry) { return entry->key.target == obj; });
    }
}

int EventDispatcher::AddObserver(std::function<void(const EventRecord&)> fn) {
    observers_[nextObserver_] = std::move(fn);
    // Ids only grow, so a removed observer's id is not handed to a later one.
    return nextObserver_++;
}

void EventDispatcher::RemoveObserver(int id) {
    observers_.erase(id);
}

size_t EventDispatcher::ListenerCount(GameEvent e) const {
    auto it = listeners_.find(e);
    return it == listeners_.end() ? 0 : it->second.size();
}

void EventDispatcher::Deliver(const EventRecord& record) {
    // The snapshot fixes who hears this dispatch; the removed flag skips those taken out meanwhile.
    std::vector<std::shared_ptr<Entry>> snapshot;
    if (auto it = listeners_.find(record.type); it != listeners_.end()) snapshot = it->second;
    for (auto& entry : snapshot)
        if (!entry->removed) entry->fn(record);
    if (!observers_.empty()) {
        // Copied after the listeners have run, so an observer added by a listener hears this
        // record, but one added by another observer waits for the next. The count check skips
        // observers removed meanwhile.
        auto observers = observers_;
        for (auto& [id, fn] : observers)
            if (observers_.count(id)) fn(record);
    }
}

}  // namespace Core
