#pragma once
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "core/framework/EventDispatcher.h"
#include "core/framework/Injector.h"
#include "platform/engine/GameObject.h"

namespace Core {

// A screen object of the game. Bound views get a mediator from the context of their scene when
// they enter it and lose it when they leave.
class View : public Engine::Component {};

// The logic of one view. Subscribes in OnRegister, unsubscribes in OnRemove.
class Mediator {
  public:
    virtual ~Mediator() = default;
    virtual void OnRegister() {}
    virtual void OnRemove() {}

    EventDispatcher* dispatcher = nullptr;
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
