/*
 * Draws one icon plate per visible layer on a smoothie picture and reuses the plates between
 * calls. Show walks the layers from the bottom up, turns each cumulative fill level into a
 * thickness and a middle, and places a plate there. The legend's children serve as a pool indexed
 * by entry number, so only plates may be added under the legend object.
 */
#include "data/LayerLegend.h"

#include <algorithm>
#include <string>

#include "data/IngredientSettings.h"
#include "platform/engine/Components.h"

namespace Data {
namespace {

constexpr const char* PLATE = "Plate";
const Engine::Color PLATE_COLOR{1.f, 1.f, 1.f, 0.85f};

Engine::GameObject& Legend(Engine::GameObject& picture) {
    if (Engine::GameObject* legend = LayerLegend::Of(picture)) return *legend;
    Engine::GameObject& legend = picture.CreateChild(LayerLegend::NAME);
    // Stretching over the whole picture lets a plate's anchor height equal its share of the
    // picture's height.
    legend.rect.anchorMin = {0.f, 0.f};
    legend.rect.anchorMax = {1.f, 1.f};
    legend.rect.sizeDelta = {0.f, 0.f};
    return legend;
}

// The plate and its icon for entry `i` of the legend.
Engine::GameObject& Plate(Engine::GameObject& legend, size_t i) {
    // Show asks for entries in rising order, so this adds at most one plate per call and later
    // calls reuse it.
    while (legend.ChildCount() <= i) {
        Engine::GameObject& plate = legend.CreateChild(PLATE);
        auto& back = plate.AddComponent<Engine::Image>();
        back.color = PLATE_COLOR;
        back.raycastTarget = false;
        Engine::GameObject& icon = plate.CreateChild("Icon");
        icon.rect.anchorMin = {0.f, 0.f};
        icon.rect.anchorMax = {1.f, 1.f};
        icon.rect.sizeDelta = {-4.f, -4.f};
        auto& image = icon.AddComponent<Engine::Image>();
        image.preserveAspect = true;
        image.raycastTarget = false;
    }
    return *legend.Child(i);
}

}  // namespace

Engine::GameObject* LayerLegend::Of(const Engine::GameObject& picture) {
    for (const auto& child : picture.Children())
        if (child->name == NAME && !child->IsDestroyed()) return child.get();
    return nullptr;
}

void LayerLegend::Show(Engine::GameObject& picture, const std::vector<GoalConfig>& layers, bool on,
                       float fillAmount) {
    Engine::GameObject* existing = Of(picture);
    if (!on) {
        if (existing) existing->SetActive(false);
        return;
    }
    Engine::GameObject& legend = existing ? *existing : Legend(picture);
    legend.SetActive(true);
    const Engine::Vec2 size = picture.Size();
    const float height = std::abs(size.y);
    const float width = std::abs(size.x);
    size_t used = 0;
    float below = 0.f;
    for (const GoalConfig& layer : layers) {
        const float top = std::clamp(layer.Persent(), 0.f, 1.f);
        const float thickness = top - below;
        const float middle = below + thickness / 2.f;
        // Runs before the skip below, so a layer without an icon still raises the base of the next
        // one. The max keeps a lower fill level from pulling the base down.
        below = std::max(below, top);
        if (!layer.Ingredient() || thickness <= 0.f || middle > fillAmount) continue;
        // With height 300 and width 200, a layer from 0.35 to 0.6 gives min(71, 84), capped to 64;
        // one 0.05 thick gives 11, raised to 22.
        const float side = std::clamp(std::min(thickness * height - 4.f, width * 0.42f), MIN_SIZE, MAX_SIZE);
        Engine::GameObject& plate = Plate(legend, used++);
        plate.rect.anchorMin = plate.rect.anchorMax = {1.f, middle};
        plate.rect.pivot = {1.f, 0.5f};
        plate.rect.anchoredPosition = {-4.f, 0.f};
        plate.rect.sizeDelta = {side, side};
        plate.GetComponent<Engine::Image>()->cornerRadius = side * 0.3f;
        plate.Child(0)->GetComponent<Engine::Image>()->sprite = layer.Ingredient()->IngredientImage().Icon();
        plate.SetActive(true);
    }
    // Hides plates left over from an earlier call that showed more layers.
    for (size_t i = used; i < legend.ChildCount(); ++i) legend.Child(i)->SetActive(false);
}

}  // namespace Data
