/*
 * Turns pointer presses and releases into swipe signals. Update records where and when a press
 * began, and the release hands over to CheckSwipe, which compares time and distance with the
 * thresholds.
 */
#include "selection/SwipeDetector.h"

#include <cmath>

#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

void SwipeDetector::Update() {
    auto& runtime = GetRuntime();
    const double now = runtime.Time().GameTime();
    // A press and release within one frame share the same time, so their duration is 0 and passes
    // the time limit.
    for (const auto& input : runtime.PointerInputThisFrame()) {
        if (input.action == Engine::Runtime::PointerAction::Down) {
            fingerDown = fingerUp = input.position;
            fingerDownTime = now;
        } else if (input.action == Engine::Runtime::PointerAction::Up) {
            fingerUp = input.position;
            fingerUpTime = now;
            CheckSwipe();
        }
    }
}

void SwipeDetector::CheckSwipe() {
    if (fingerUpTime - fingerDownTime > timeThreshold) return;
    const float dx = fingerUp.x - fingerDown.x;
    // The axes are tested separately: with a threshold of 20, a move of (30, -50) raises right and
    // then down.
    if (std::fabs(dx) > swipeThreshold) {
        if (dx > 0.f)
            OnSwipeRight();
        else
            OnSwipeLeft();
    }
    const float dy = fingerUp.y - fingerDown.y;
    if (std::fabs(dy) > swipeThreshold) {
        if (dy > 0.f)
            OnSwipeUp();
        else
            OnSwipeDown();
    }
    fingerDown = fingerUp;
}

void SwipeDetector::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    swipeThreshold = reader.Get<float>(f, "swipeThreshold", swipeThreshold);
    timeThreshold = reader.Get<float>(f, "timeThreshold", timeThreshold);
}

}  // namespace DefaultNamespace
