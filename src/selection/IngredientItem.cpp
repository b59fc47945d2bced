/*
 * Draws one ingredient cell with its lock, and lays out a page of such cells cloned from a
 * template. The page instantiates the template, and the clone's pointers are remapped to its own
 * children; the carousel then fills each cell through Init and SetAvailableState. A press raises
 * the cell's OnClick with its type and availability at that moment.
 */
#include "selection/IngredientItem.h"

#include <string>

#include "data/ViewExtensions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

// ---- IngredientLock ----

void IngredientLock::SetState(bool locked, std::uint32_t price) {
    if (lock_) lock_->SetActive(locked);
    // The price text is written only while locked; unlocking leaves the old text in place.
    if (locked && price_) price_->text = std::to_string(price);
}

// A fresh copy still points at the template's children; without the remap, changing a clone would
// change the template.
void IngredientLock::RemapReferences(const Engine::CloneMap& map) {
    lock_ = map.Remap(lock_);
    price_ = map.Remap(price_);
}

void IngredientLock::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    lock_ = &reader.RequiredObject(f, "_lock");
    price_ = &reader.Ref<Engine::Text>(f, "_price");
}

// ---- IngredientItem ----

void IngredientItem::Init(const Engine::SpritePtr& icon, Data::IngredientType type,
                          Data::IngredientPtr ingredient) {
    if (icon_) {
        icon_->sprite = icon;
        icon_->SetNativeSize();
    }
    ingredient_ = std::move(ingredient);
    ingredientType_ = type;
    // Cells are refilled with other ingredients, so marks left by the previous one have to go.
    SetHintState(false);
    SetTutorialState(false);
}

void IngredientItem::SetAvailableState(bool available, std::uint32_t price) {
    if (lock_) lock_->SetState(!available, price);
    if (icon_) icon_->Object().SetActive(available);
    isAvailable_ = available;
}

void IngredientItem::SetHintState(bool hint) {
    if (hint_) hint_->Object().SetActive(hint);
    // Recorded even without a hint image, because the carousel reads it to decide where the
    // tutorial pointer may appear.
    isHint_ = hint;
}

void IngredientItem::SetTutorialState(bool active) {
    if (tutorial_) tutorial_->SetActive(active);
}

void IngredientItem::Unlock() {
    if (firework_) Data::ViewExtensions::PlayParticles(*firework_);
    // This changes the ingredient, not the cell's own isAvailable_, which the carousel sets
    // through SetAvailableState just before.
    if (ingredient_) ingredient_->SetAvailable(true);
}

void IngredientItem::Wrong() {
    if (auto* animator = Object().GetComponent<Engine::Animator>()) animator->SetTrigger("Wrong");
}

void IngredientItem::OnPointerDown(const Engine::PointerEvent&) {
    OnClick(Data::IngredientClick(ingredientType_, isAvailable_), this);
}

std::unique_ptr<Engine::Component> IngredientItem::Clone() const {
    auto copy = std::make_unique<IngredientItem>(*this);
    copy->OnClick = {};  // handlers belong to the original's listeners
    return copy;
}

void IngredientItem::RemapReferences(const Engine::CloneMap& map) {
    icon_ = map.Remap(icon_);
    hint_ = map.Remap(hint_);
    tutorial_ = map.Remap(tutorial_);
    firework_ = map.Remap(firework_);
    lock_ = map.Remap(lock_);
}

void IngredientItem::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    icon_ = &reader.Ref<Engine::Image>(f, "_icon");
    hint_ = &reader.Ref<Engine::Image>(f, "_hint");
    tutorial_ = &reader.RequiredObject(f, "_tutorial");
    firework_ = &reader.RequiredObject(f, "_firework");
    lock_ = &reader.Ref<IngredientLock>(f, "_lock");
}

// ---- IngredientPage ----

void IngredientPage::Init(int count) {
    // The old cells are destroyed first, so item pointers taken from an earlier Ingredients() must
    // not be used after this.
    for (IngredientItem* old : ingredients_) GetScene().Destroy(old->Object());
    ingredients_.clear();
    if (!template_ || count <= 0) return;
    const int columns = std::max(1, columns_);
    // Rounds up: 6 cells in 4 columns give (6 + 3) / 4 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    for (int n = 0; n < count; ++n) {
        Engine::GameObject& cell = GetScene().Instantiate(template_->Object(), Object());
        cell.name = "Item" + std::to_string(n + 1);
        const int column = n % columns, row = n / columns;
        // A short last row is centred by its own length. With 6 cells, 4 columns and 240 spacing,
        // the first row sits at x -360, -120, 120 and 360, y 120; the second holds 2 cells at x
        // -120 and 120, y -120.
        const int inRow = std::min(columns, count - row * columns);
        cell.rect.anchorMin = cell.rect.anchorMax = {0.5f, 0.5f};
        cell.rect.anchoredPosition = {(static_cast<float>(column) - (inRow - 1) / 2.f) * cellSize_.x,
                                      ((rows - 1) / 2.f - static_cast<float>(row)) * cellSize_.y};
        // The template is inactive, so the copy has to be switched on.
        cell.SetActive(true);
        ingredients_.push_back(cell.GetComponent<IngredientItem>());
    }
}

void IngredientPage::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    template_ = &reader.Ref<IngredientItem>(f, "_itemTemplate");
    columns_ = reader.Get<int>(f, "_columns", columns_);
    if (columns_ < 1) reader.Fail("_columns", "must be at least 1");
    if (f.contains("_cellSize")) cellSize_ = reader.Vec2Value(f.at("_cellSize"), "_cellSize");
}

}  // namespace DefaultNamespace
