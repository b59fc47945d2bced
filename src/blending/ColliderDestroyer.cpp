/*
 * Turns hits on the juice surface into signals and then removes the body that hit. Load may
 * replace the range, Awake turns it into a travel length, and UpdatePosition scales that length by
 * the fill, so it must come after Awake.
 */
#include "blending/ColliderDestroyer.h"

#include "data/ViewExtensions.h"
#include "platform/engine/Components.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

void ColliderDestroyer::Awake() {
    rectTransform_ = &Rect();
    // A range of 0 to 485 gives 485, so a fill of 0.5 sets y to 242.5.
    rangeBound_ = range_.max - range_.min;
}

void ColliderDestroyer::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    if (fields.contains("_range")) range_ = reader.RangeValue(fields.at("_range"), "_range");
}

void ColliderDestroyer::UpdatePosition(float percent) {
    Data::ViewExtensions::SetYAnchored(*rectTransform_, rangeBound_ * percent);
}

void ColliderDestroyer::OnCollisionEnter2D(Engine::GameObject& other) {
    if (other.IsDestroyed()) return;
    // Only drops (bodies with a picture) carry juice; anything else that falls in just goes.
    if (const auto* image = other.GetComponent<Engine::Image>()) {
        const Engine::Color color = image->color;
        const Engine::Vec2 where = other.WorldPosition();
        OnEnter(color);
        OnSwallowed(where, color);
    }
    // A handler of either signal may have destroyed the body already, so this is tested again.
    if (!other.IsDestroyed()) GetScene().Destroy(other);
}

}  // namespace DefaultNamespace
