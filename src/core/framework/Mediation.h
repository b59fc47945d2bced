#pragma once
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "core/framework/Subscriptions.h"
#include "platform/engine/GameObject.h"

namespace Core {

// A screen object of the game. Bound views get a mediator from the context of their scene when
// they enter it and lose it when they leave.
class View : public Engine::Component {
  public:
    // Told by its tag: the context asks every component that enters or leaves whether it is one.
    static constexpr Engine::ComponentKind KIND = Engine::ComponentKind::View;
    using KindClass = View;
    View() : Component(KIND) {}
};

// The logic of one view. OnRegister declares its listeners and signal connections once, with
// Listen and Connect; when the view leaves (or the scene ends) OnRemove runs and then every one of
// them is removed, so a removed mediator is never called:
//   void OnRegister() override {
//       Listen<GameEvent::GoalsGenerated>(this, &GoalMediator::OnGoalsGenerated);
//       Connect(view->OnClick, this, &GoalMediator::OnClick);
//   }
class Mediator {
  public:
    virtual ~Mediator() = default;
    virtual void OnRegister() {}
    // Extra clean-up on leaving; listeners and connections need none.
    virtual void OnRemove() {}

    EventDispatcher* dispatcher = nullptr;
    Subscriptions subscriptions;

  protected:
    template <GameEvent E, class T, class M>
    Subscriptions& Listen(T* self, M method) {
        return subscriptions.Listen<E>(*dispatcher, self, method);
    }
    template <class T, class... A>
    Subscriptions& Listen(GameEvent e, T* self, void (T::*method)(A...)) {
        return subscriptions.Listen(*dispatcher, e, self, method);
    }
    template <class T, class... Args>
    Subscriptions& Connect(Engine::Signal<Args...>& signal, T* self, void (T::*method)(Args...)) {
        return subscriptions.Connect(signal, self, method);
    }
};

// A mediator of a view type V: `view` is the view it serves.
template <class V>
class MediatorOf : public Mediator {
  public:
    V* view = nullptr;
};

// A command runs once per dispatch of its event.
class Command {
  public:
    virtual ~Command() = default;
    virtual void Execute() = 0;

    EventDispatcher* dispatcher = nullptr;
    const EventRecord* evt = nullptr;  // valid during Execute only
};

}  // namespace Core
