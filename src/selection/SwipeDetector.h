#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace {

// A stand-alone swipe recogniser: a press and release (mouse or touch, anywhere on the screen)
// within `timeThreshold` seconds that moved more than `swipeThreshold` canvas units along an axis
// raises that direction's event; one gesture can raise one horizontal and one vertical event.
class SwipeDetector : public Engine::Component {
  public:
    float swipeThreshold = 50.f;
    float timeThreshold = 0.3f;

    Engine::Signal<> OnSwipeLeft;
    Engine::Signal<> OnSwipeRight;
    Engine::Signal<> OnSwipeUp;
    Engine::Signal<> OnSwipeDown;

    Engine::Vec2 fingerDown;
    double fingerDownTime = 0.0;
    Engine::Vec2 fingerUp;
    double fingerUpTime = 0.0;

    void Update() override;
    // Scene fields: "swipeThreshold", "timeThreshold".
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    void CheckSwipe();
};

}  // namespace DefaultNamespace
