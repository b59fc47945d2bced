#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/framework/Context.h"
#include "platform/engine/SceneReader.h"

namespace Core {

// What one feature adds to the game, collected by the feature's own Register function: the
// component types its scene data names, its view-to-mediator pairs and its per-level services.
// The composition root calls every feature's function in binding order, then hands the
// component types to the scene reader and binds the rest into each level's context.
class FeatureRegistry {
  public:
    // A component type, under the name scene data uses for it.
    template <class C>
    FeatureRegistry& Component(const std::string& name) {
        components_.push_back([name](Engine::ComponentRegistry& r) { r.Register<C>(name); });
        return *this;
    }
    // A view type and the mediator each of its instances gets.
    template <class V, class M>
    FeatureRegistry& View() {
        views_.push_back([](Context& c) { c.MapView<V, M>(); });
        return *this;
    }
    // A per-level singleton bound under `Interface`, made as `Impl` on first demand; `postConstruct`
    // runs right after its injection.
    template <class Interface, class Impl = Interface>
    FeatureRegistry& Service(void (Impl::*postConstruct)() = nullptr) {
        services_.push_back(
            [postConstruct](Injector& in) { in.BindSingleton<Interface, Impl>(postConstruct); });
        return *this;
    }

    void RegisterComponents(Engine::ComponentRegistry& registry) const {
        for (const auto& f : components_) f(registry);
    }
    // Binds the services, then the views, each in the order they were registered.
    void BindInto(Context& context) const {
        for (const auto& f : services_) f(context.GetInjector());
        for (const auto& f : views_) f(context);
    }

  private:
    std::vector<std::function<void(Engine::ComponentRegistry&)>> components_;
    std::vector<std::function<void(Context&)>> views_;
    std::vector<std::function<void(Injector&)>> services_;
};

}  // namespace Core
