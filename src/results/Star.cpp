/*
 * Runs an endless routine that moves a star to a random spot, turns it and triggers its animation,
 * then waits a random time. Start launches it, and the kept handle lets Hide stop it and Running
 * query it.
 */
#include "results/Star.h"

#include "data/ViewExtensions.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Window::Win {

void Star::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    if (fields.contains("_showDelay")) showDelay_ = reader.RangeValue(fields.at("_showDelay"), "_showDelay");
    // Checked for the default range too; [1, 0.5] is rejected because its maximum lies below its
    // minimum.
    if (showDelay_.min < 0.f || showDelay_.max < showDelay_.min)
        reader.Fail("_showDelay", "must be [min, max] seconds with 0 <= min <= max");
    animator_ = &reader.Ref<Engine::Animator>(fields, "_animator");
    container_ = &reader.RequiredObject(fields, "_container");
    star_ = &reader.RequiredObject(fields, "_star");
    insideSphere_ = reader.Get<bool>(fields, "_insideSphere", insideSphere_);
}

void Star::Start() {
    Show();
}

void Star::Show() {
    routine_ = StartRoutine(ShowRoutine());
}

void Star::Hide() {
    StopRoutine(routine_);
}

bool Star::Running() const {
    return routine_ && GetRuntime().Routines().IsRunning(routine_);
}

Engine::Routine Star::ShowRoutine() {
    // Measured once per routine, so a container resized later takes effect at the next Show. A 200
    // by 100 container gives a spread of 100 by 50.
    const Engine::Vec2 size = container_->Size();
    const Engine::Vec2 spread{size.x * 0.5f, size.y * 0.5f};
    while (true) {
        star_->rect.anchoredPosition = Data::ViewExtensions::GetRandom(spread, insideSphere_);
        star_->rect.rotation = static_cast<float>(Engine::Random::Range(0, 360));
        animator_->SetTrigger(SHOW);
        // The wait is drawn anew each round, and it is the loop's one suspension point: without it
        // the loop would never give control back.
        co_await Engine::WaitGameSeconds{Engine::Random::Range(showDelay_.min, showDelay_.max)};
    }
}

}  // namespace DefaultNamespace::Window::Win
