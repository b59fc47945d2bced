#pragma once
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace Engine {

// Identity of a callback: the target object and its member function. Two callbacks made separately
// for the same object and method are the same callback.
struct CallbackKey {
    const void* target = nullptr;
    std::type_index methodType = typeid(void);
    std::array<unsigned char, 2 * sizeof(void*)> method{};

    template <class T, class M>
    static CallbackKey Of(const T* obj, M method) {
        static_assert(sizeof(M) <= 2 * sizeof(void*));
        CallbackKey k;
        k.target = obj;
        k.methodType = typeid(M);
        std::memcpy(k.method.data(), &method, sizeof(M));
        return k;
    }
    bool operator==(const CallbackKey& o) const {
        return target == o.target && methodType == o.methodType && method == o.method;
    }
};

// A view notification: starts with no handler (raising it then does nothing); handlers are added
// and removed by (object, member function). Connecting a handler that is already connected keeps the
// one connection (the event dispatcher's rule), so a repeated Connect never calls twice. Raising is
// safe while handlers are added or removed.
template <class... Args>
class Signal {
  public:
    Signal() = default;
    // A copy has the handlers but its own lifetime.
    Signal(const Signal& o) : entries_(o.entries_) {}
    Signal& operator=(const Signal& o) {
        entries_ = o.entries_;
        return *this;
    }

    template <class T>
    void Connect(T* obj, void (T::*method)(Args...)) {
        Add(CallbackKey::Of(obj, method), [obj, method](Args... a) { (obj->*method)(a...); });
    }
    template <class T>
    void Disconnect(T* obj, void (T::*method)(Args...)) {
        Remove(CallbackKey::Of(obj, method));
    }
    // A free handler with an explicit owner key (lambdas); removed with Disconnect(owner).
    void Connect(const void* owner, std::function<void(Args...)> fn) {
        CallbackKey k;
        k.target = owner;
        Add(k, std::move(fn));
    }
    void Disconnect(const void* owner) {
        CallbackKey k;
        k.target = owner;
        Remove(k);
    }

    template <class T>
    bool Connected(const T* obj, void (T::*method)(Args...)) const {
        return Has(CallbackKey::Of(obj, method));
    }
    bool Connected(const void* owner) const {
        CallbackKey k;
        k.target = owner;
        return Has(k);
    }

    void operator()(Args... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (!e->removed) e->fn(args...);
    }
    bool Empty() const { return entries_.empty(); }
    size_t Count() const { return entries_.size(); }
    // Expires when the signal is destroyed, so a holder of a connection knows not to touch it.
    std::weak_ptr<void> Lifetime() const { return life_; }
    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

  private:
    struct Entry {
        CallbackKey key;
        std::function<void(Args...)> fn;
        bool removed = false;
    };
    bool Has(const CallbackKey& k) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e->key == k; });
    }
    void Add(const CallbackKey& k, std::function<void(Args...)> fn) {
        if (Has(k)) return;
        entries_.push_back(std::make_shared<Entry>(Entry{k, std::move(fn), false}));
    }
    void Remove(const CallbackKey& k) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e->key == k; });
        if (it == entries_.end()) return;
        (*it)->removed = true;
        entries_.erase(it);
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace Engine
