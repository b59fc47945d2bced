#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace {

// The juice surface inside the glass: it swallows every drop that touches it, reporting the drop's
// colour, and rises with the fill level. Its object carries the 2D collider.
class ColliderDestroyer : public Engine::Component {
  public:
    // Raised with the colour of every swallowed drop.
    Engine::Signal<Engine::Color> OnEnter;
    // Raised for the look of the juice with where a drop was swallowed (canvas point) and its
    // colour, after OnEnter.
    Engine::Signal<Engine::Vec2, Engine::Color> OnSwallowed;

    // Moves the surface to `percent` of its travel (1 = full glass); nothing caps it above 1.
    void UpdatePosition(float percent);

    Engine::FloatRange Range() const { return range_; }
    float RangeBound() const { return rangeBound_; }

    void Awake() override;
    void OnCollisionEnter2D(Engine::GameObject& other) override;
    // Scene fields: "_range" [lower, upper] of the surface's travel.
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::FloatRange range_{0.f, 485.f};
    float rangeBound_ = 0.f;
    Engine::RectTransform* rectTransform_ = nullptr;
};

}  // namespace DefaultNamespace
