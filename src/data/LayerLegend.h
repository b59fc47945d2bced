#pragma once
#include <vector>

#include "data/LevelSettings.h"
#include "platform/engine/GameObject.h"

namespace Data {

// The colour aid's legend of a smoothie picture: each layer's ingredient icon on a light plate at
// the right side of the layer, at the middle of the layer's height, so the layers can be named
// without telling their colours apart. The icons live in a child "Legend" of the picture's object,
// made on first use and kept; later calls move, resize or hide them.
class LayerLegend {
  public:
    static constexpr const char* NAME = "Legend";
    // Largest plate, in canvas units, and the smallest a thin layer still gets.
    static constexpr float MAX_SIZE = 64.f;
    static constexpr float MIN_SIZE = 22.f;

    // Shows the icons of `layers` (bottom first, cumulative Persent over the picture's full
    // height) when `on`, hides them otherwise. Layers without an ingredient or thickness, and
    // those whose middle lies above `fillAmount` (a picture still filling), get no icon.
    static void Show(Engine::GameObject& picture, const std::vector<GoalConfig>& layers, bool on,
                     float fillAmount = 1.f);
    // The legend's object under the picture, or nullptr before the first Show.
    static Engine::GameObject* Of(const Engine::GameObject& picture);
};

}  // namespace Data
