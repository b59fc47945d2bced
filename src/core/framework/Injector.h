#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "core/framework/TypeName.h"

namespace Core {

class Injector;

// Classes receive their dependencies in `void Inject(Core::Injector&)`, pulling each one by type:
//   void Inject(Core::Injector& in) { userData = in.Get<Data::UserData>(); Dispatcher = &in.Dispatcher(); }
// A service's post-construction hook is named at binding time; a singleton with a `Dispose()`
// method has it called when the context ends.
template <class T>
concept Injectable = requires(T& t, Injector& in) {
    t.Inject(in);
};
template <class T>
concept Disposable = requires(T& t) {
    t.Dispose();
};

struct InjectionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Injector {
  public:
    explicit Injector(EventDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    ~Injector() { DisposeAll(); }
    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

    EventDispatcher& Dispatcher() { return dispatcher_; }

    // A value bound as it is (settings assets, the saved state).
    template <class T>
    void BindValue(std::shared_ptr<T> value) {
        Binding b;
        b.instance = value;
        b.ready = true;
        bindings_[typeid(T)] = std::move(b);
        RegisterDisposal<T>(value.get());
    }

    // An object owned elsewhere that outlives the context (the engine, the preference store).
    template <class T>
    void BindReference(T& object) {
        Binding b;
        b.instance = std::shared_ptr<T>(std::shared_ptr<T>{}, &object);
        b.ready = true;
        bindings_[typeid(T)] = std::move(b);
    }

    // A singleton of `Interface`, made as `Impl` on first demand, injected, then its hook run.
    template <class Interface, class Impl = Interface>
    void BindSingleton(void (Impl::*postConstruct)() = nullptr) {
        Binding b;
        b.factory = [this, postConstruct]() -> std::shared_ptr<void> {
            auto impl = std::make_shared<Impl>();
            std::shared_ptr<Interface> asInterface = impl;
            if constexpr (Injectable<Impl>) impl->Inject(*this);
            RegisterDisposal<Impl>(impl.get());
            if (postConstruct) ((*impl).*postConstruct)();
            return std::static_pointer_cast<void>(asInterface);
        };
        bindings_[typeid(Interface)] = std::move(b);
    }

    template <class T>
    bool HasBinding() const {
        return bindings_.count(typeid(T)) != 0;
    }

    // The bound instance of T, created on first demand. Throws InjectionError when T is not bound.
    template <class T>
    std::shared_ptr<T> Get() {
        auto it = bindings_.find(typeid(T));
        if (it == bindings_.end()) throw InjectionError(std::string("No binding for ") + TypeName<T>());
        Binding& b = it->second;
        if (!b.ready) {
            if (b.creating) throw InjectionError(std::string("Circular dependency on ") + TypeName<T>());
            b.creating = true;
            auto made = b.factory();
            Binding& again = bindings_[typeid(T)];
            again.instance = std::move(made);
            again.ready = true;
            again.creating = false;
            return std::static_pointer_cast<T>(again.instance);
        }
        return std::static_pointer_cast<T>(b.instance);
    }

    // Fills an object's dependencies (mediators, commands).
    template <class T>
    void InjectInto(T& obj) {
        if constexpr (Injectable<T>) obj.Inject(*this);
    }

    // Runs the disposal hooks, newest singleton first. Called when the context ends.
    void DisposeAll() {
        auto hooks = std::move(disposers_);
        disposers_.clear();
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
    }

  private:
    template <class T>
    void RegisterDisposal(T* obj) {
        if constexpr (Disposable<T>) disposers_.push_back([obj] { obj->Dispose(); });
    }
    struct Binding {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
        bool ready = false;
        bool creating = false;
    };
    EventDispatcher& dispatcher_;
    std::map<std::type_index, Binding> bindings_;
    std::vector<std::function<void()>> disposers_;
};

}  // namespace Core
