#pragma once
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "core/framework/Mediation.h"
#include "platform/engine/Scene.h"

namespace Core {

// An injection context bound to one scene: it owns the dispatcher and the injector, makes a
// mediator for every bound view of its scene, and runs commands for bound events. Start order:
// bindings (MapBindings), mediation of the views already in the scene, Launch. When the context
// ends, every mediator's removal hook runs, then the singletons' disposal hooks.
class Context {
  public:
    explicit Context(Engine::GameObject& contextView);
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void Start();
    bool Started() const { return started_; }

    EventDispatcher& Dispatcher() { return dispatcher_; }
    Injector& GetInjector() { return injector_; }
    Engine::GameObject& ContextView() { return contextView_; }
    Engine::Scene& GetScene() { return scene_; }

    template <class V, class M>
    void MapView() {
        viewBindings_[typeid(V)] = [this](View& v) -> std::unique_ptr<Mediator> {
            auto m = std::make_unique<M>();
            m->view = &static_cast<V&>(v);
            m->dispatcher = &dispatcher_;
            injector_.InjectInto(*m);
            return m;
        };
    }

    template <class C>
    void MapCommand(GameEvent e) {
        commandBindings_[e] = [this](const EventRecord& r) {
            auto cmd = std::make_unique<C>();
            cmd->dispatcher = &dispatcher_;
            injector_.InjectInto(*cmd);
            RunCommand(std::move(cmd), r);
        };
        if (!commandListenerAdded_[e]) {
            commandListenerAdded_[e] = true;
            commandEvents_.push_back(e);
        }
    }

    // Mediation hooks, used by the scene when views enter and leave.
    void ViewEntered(Engine::Component& c);
    void ViewLeft(Engine::Component& c);
    Mediator* MediatorOfView(const View& v) const;
    size_t MediatorCount() const { return mediators_.size(); }
    size_t LiveCommandCount() const { return liveCommands_.size(); }

  protected:
    virtual void MapBindings() = 0;
    virtual void Launch() = 0;

  private:
    void RunCommand(std::unique_ptr<Command> cmd, const EventRecord& r);
    void OnCommandEvent(const EventRecord& r);

    Engine::GameObject& contextView_;
    Engine::Scene& scene_;
    EventDispatcher dispatcher_;
    Injector injector_{dispatcher_};
    std::map<std::type_index, std::function<std::unique_ptr<Mediator>(View&)>> viewBindings_;
    std::map<GameEvent, std::function<void(const EventRecord&)>> commandBindings_;
    std::map<GameEvent, bool> commandListenerAdded_;
    std::vector<GameEvent> commandEvents_;
    std::vector<std::pair<View*, std::unique_ptr<Mediator>>> mediators_;
    std::vector<std::unique_ptr<Command>> liveCommands_;
    int hookId_ = 0;
    bool started_ = false;
    bool ending_ = false;
};

}  // namespace Core
