/*
 * Runs the life of a scene's context, from binding and launch to an ordered teardown. Scene hooks
 * report components entering and leaving; a bound view gets a mediator, which is dropped when the
 * view leaves. Bound events reach one listener, which builds and runs a command for each.
 */
#include "core/framework/Context.h"

#include <algorithm>
#include <typeinfo>

namespace Core {

Context::Context(Engine::GameObject& contextView)
    : contextView_(contextView), scene_(*contextView.GetScene()) {}

Context::~Context() {
    // From here ViewEntered makes no more mediators, even if a removal hook brings in a view.
    ending_ = true;
    scene_.RemoveHooks(hookId_);
    if (scene_.GetService<Context>() == this) scene_.SetService<Context>(nullptr);
    // Mediators leave first (newest first), so no listener of this level survives it.
    while (!mediators_.empty()) {
        // Taken out of the list before its hook runs, so a re-entrant ViewLeft cannot remove it
        // twice.
        auto m = std::move(mediators_.back().second);
        mediators_.pop_back();
        m->OnRemove();
        m->subscriptions.Clear();
        dispatcher_.RemoveAllOf(m.get());
    }
    // Done after the mediators, because an event raised in their OnRemove can still run a command
    // that stays alive.
    for (auto& cmd : liveCommands_) dispatcher_.RemoveAllOf(cmd.get());
    liveCommands_.clear();
    for (GameEvent e : commandEvents_) dispatcher_.RemoveListener(e, this, &Context::OnCommandEvent);
    injector_.DisposeAll();
}

void Context::Start() {
    if (started_) return;
    started_ = true;
    MapBindings();
    // Command listeners go in before any mediator registers, so for the same event the command
    // runs first.
    for (GameEvent e : commandEvents_) dispatcher_.AddListener(e, this, &Context::OnCommandEvent);
    scene_.SetService<Context>(this);
    hookId_ = scene_.AddHooks(
        {[this](Engine::Component& c) { ViewEntered(c); }, [this](Engine::Component& c) { ViewLeft(c); }});
    // Every bound view already in the scene, active or not, gets its mediator before the launch.
    std::vector<View*> views;
    scene_.Root().GetComponentsInChildren(views, true);
    // A view already mediated through the hooks is skipped by the check in ViewEntered.
    for (View* v : views) ViewEntered(*v);
    Launch();
}

void Context::ViewEntered(Engine::Component& c) {
    auto* v = Engine::GameObject::As<View>(&c);
    if (!v || ending_ || MediatorOfView(*v)) return;
    // Looks up the exact dynamic type: a class derived from a bound view needs its own binding.
    auto it = viewBindings_.find(typeid(*v));
    if (it == viewBindings_.end()) return;
    auto m = it->second(*v);
    Mediator* raw = m.get();
    // Stored before OnRegister, so a re-entrant call for the same view finds it and makes no
    // second one.
    mediators_.emplace_back(v, std::move(m));
    raw->OnRegister();
}

void Context::ViewLeft(Engine::Component& c) {
    auto* v = Engine::GameObject::As<View>(&c);
    if (!v) return;
    auto it = std::find_if(mediators_.begin(), mediators_.end(), [v](auto& p) { return p.first == v; });
    if (it == mediators_.end()) return;
    auto m = std::move(it->second);
    mediators_.erase(it);
    m->OnRemove();
    m->subscriptions.Clear();
    dispatcher_.RemoveAllOf(m.get());
}

Mediator* Context::MediatorOfView(const View& v) const {
    for (auto& [view, m] : mediators_)
        if (view == &v) return m.get();
    return nullptr;
}

void Context::OnCommandEvent(const EventRecord& r) {
    auto it = commandBindings_.find(r.type);
    if (it != commandBindings_.end()) it->second(r);
}

void Context::RunCommand(std::unique_ptr<Command> cmd, const EventRecord& r) {
    cmd->evt = &r;
    cmd->Execute();
    // The record lives only as long as its dispatch, so a command kept alive must not hold on to
    // it.
    cmd->evt = nullptr;
    // A command that still listens to something stays alive until the context ends.
    if (dispatcher_.HasListenersOf(cmd.get())) liveCommands_.push_back(std::move(cmd));
}

}  // namespace Core
