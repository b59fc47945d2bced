#pragma once
#include <cstdint>
#include <vector>

#include "data/IngredientSettings.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace {

// The lock overlay of a carousel cell: the padlock and the price in coins.
class IngredientLock : public Engine::Cloneable<IngredientLock> {
  public:
    void SetState(bool locked, std::uint32_t price);
    bool IsLocked() const { return lock_ && lock_->ActiveSelf(); }
    Engine::Text* Price() const { return price_; }

    void RemapReferences(const Engine::CloneMap& map) override;
    // Scene fields: "_lock" (path), "_price" (path of a Text).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::GameObject* lock_ = nullptr;
    Engine::Text* price_ = nullptr;
};

// One carousel cell: the ingredient's icon while it is available, its lock and price while it is
// not, the hint marker, the tutorial pointer and the unlock effect. A press on it raises OnClick at
// once; whether it was a tap is decided by the carousel's touch reader.
class IngredientItem : public Engine::Cloneable<IngredientItem> {
  public:
    Engine::Signal<Data::IngredientClick, IngredientItem*> OnClick;

    void Init(const Engine::SpritePtr& icon, Data::IngredientType type, Data::IngredientPtr ingredient);
    void SetAvailableState(bool available, std::uint32_t price);
    void SetHintState(bool hint);
    void SetTutorialState(bool active);
    void Unlock();
    void Wrong();

    Data::IngredientType IngredientType() const { return ingredientType_; }
    const Data::IngredientPtr& Ingredient() const { return ingredient_; }
    bool IsAvailable() const { return isAvailable_; }
    bool IsHint() const { return isHint_; }
    bool TutorialShown() const { return tutorial_ && tutorial_->ActiveSelf(); }
    IngredientLock* Lock() const { return lock_; }
    Engine::Image* Icon() const { return icon_; }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const Engine::PointerEvent&) override;
    std::unique_ptr<Engine::Component> Clone() const override;
    void RemapReferences(const Engine::CloneMap& map) override;
    // Scene fields: "_icon", "_hint" (Image paths), "_tutorial", "_firework" (paths), "_lock"
    // (path of an IngredientLock).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Image* icon_ = nullptr;
    Engine::Image* hint_ = nullptr;
    Engine::GameObject* tutorial_ = nullptr;
    Engine::GameObject* firework_ = nullptr;
    IngredientLock* lock_ = nullptr;
    Data::IngredientPtr ingredient_;
    Data::IngredientType ingredientType_ = Data::IngredientType::None;
    bool isAvailable_ = false;
    bool isHint_ = false;
};

// One carousel page: a grid of cells made from a template. Cell n is named "Item<n+1>".
class IngredientPage : public Engine::Component {
  public:
    void Init(int count);
    const std::vector<IngredientItem*>& Ingredients() const { return ingredients_; }

    // Scene fields: "_itemTemplate" (path of an inactive IngredientItem), "_columns", "_cellSize"
    // ([w, h]: the spacing of the grid, centred in the page).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    IngredientItem* template_ = nullptr;
    int columns_ = 4;
    Engine::Vec2 cellSize_{240.f, 240.f};
    std::vector<IngredientItem*> ingredients_;
};

}  // namespace DefaultNamespace
