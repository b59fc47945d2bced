/*
 * Runs the cosmetics store and the backdrop that shows its backgrounds. The store mediator builds
 * the slots of all pages once and refills them for the requested kind on each StoreOpen. A tap
 * returns through the slot's signal and either selects a bought lot or buys an affordable one;
 * user data is saved before the result is announced. A selected background reaches the backdrop's
 * mediator as a BackgroundUpdate event carrying the lot's id, which it looks up in the same store
 * configuration.
 */
#include "meta/StoreViews.h"

#include <algorithm>
#include <cctype>

#include "data/ViewExtensions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Window::Store {

using Data::GameEvent;

// ---- StoreItem ----

void StoreItem::Init(const std::string& id, const Engine::SpritePtr& background, std::uint16_t price) {
    // The id is the slot's only link to its lot; the mediator uses it to find the lot again on a
    // tap.
    Id = id;
    background_->sprite = background;
    priceText_->text = std::to_string(price);
}

// The tick follows the selection, and the price shows only for a lot neither bought nor selected.
// A bought lot that isn't selected shows neither.
void StoreItem::UpdateAvailableState(bool available, bool active) {
    checkContainer_->SetActive(active);
    priceContainer_->SetActive(!active && !available);
}

void StoreItem::Unlock() {
    Data::ViewExtensions::PlayParticles(*firework_);
    priceContainer_->SetActive(false);
    checkContainer_->SetActive(true);
}

std::unique_ptr<Engine::Component> StoreItem::Clone() const {
    // The copied pointers still lead to the original's widgets until RemapReferences has run.
    auto copy = std::make_unique<StoreItem>(*this);
    copy->OnClick = {};  // handlers belong to the original's listeners
    return copy;
}

// A reference missing from this list would make the copy change the template's widget instead of
// its own, so new widget fields belong here too.
void StoreItem::RemapReferences(const Engine::CloneMap& map) {
    background_ = map.Remap(background_);
    priceText_ = map.Remap(priceText_);
    priceContainer_ = map.Remap(priceContainer_);
    checkContainer_ = map.Remap(checkContainer_);
    firework_ = map.Remap(firework_);
}

void StoreItem::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    background_ = &reader.Ref<Engine::Image>(f, "_background");
    priceText_ = &reader.Ref<Engine::Text>(f, "_priceText");
    priceContainer_ = &reader.RequiredObject(f, "_priceContainer");
    checkContainer_ = &reader.RequiredObject(f, "_checkContainer");
    firework_ = &reader.RequiredObject(f, "_firework");
}

// ---- StorePage ----

void StorePage::Init(int items) {
    // A repeated call replaces the old slots. Pointers to them must not be used afterwards, and
    // handlers have to be connected anew to the new slots.
    for (StoreItem* old : storeItems_) GetScene().Destroy(old->Object());
    storeItems_.clear();
    if (!template_ || items <= 0) return;
    const int columns = std::max(1, columns_);
    // Rounds up so that a partly filled row counts: 10 items in 4 columns give (10 + 3) / 4 = 3
    // rows.
    const int rows = (items + columns - 1) / columns;
    for (int n = 0; n < items; ++n) {
        Engine::GameObject& slot = GetScene().Instantiate(template_->Object(), Object());
        slot.name = "Slot" + std::to_string(n + 1);
        const int column = n % columns, row = n / columns;
        // The last row may be shorter: with 10 items in 4 columns, row 2 holds 10 - 8 = 2 slots.
        const int inRow = std::min(columns, items - row * columns);
        // Anchoring to the middle makes the positions below offsets from the page's centre.
        slot.rect.anchorMin = slot.rect.anchorMax = {0.5f, 0.5f};
        // Each row is centred by its own length. With cells of 240 x 320, a full row of 4 has x at
        // -360, -120, 120 and 360, and a last row of 2 has -120 and 120. Three rows have y at 320,
        // 0 and -320, from the top down.
        slot.rect.anchoredPosition = {(static_cast<float>(column) - (inRow - 1) / 2.f) * cellSize_.x,
                                      ((rows - 1) / 2.f - static_cast<float>(row)) * cellSize_.y};
        slot.SetActive(true);
        storeItems_.push_back(slot.GetComponent<StoreItem>());
    }
}

void StorePage::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    template_ = &reader.Ref<StoreItem>(f, "_storeItemTemplate");
    columns_ = reader.Get<int>(f, "_columns", columns_);
    // Init divides by the number of columns, so zero or less is refused here.
    if (columns_ < 1) reader.Fail("_columns", "must be at least 1");
    if (f.contains("_cellSize")) cellSize_ = reader.Vec2Value(f.at("_cellSize"), "_cellSize");
}

// ---- StoreWindowView ----

void StoreWindowView::Awake() {
    MetaWindowView::Awake();
    // The button is optional in the scene, hence the check.
    if (closeButton_) buttons_.Connect(closeButton_->onClick, this, &StoreWindowView::OnCloseClick);
}

void StoreWindowView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    if (!f.contains("_storePages") || !f.at("_storePages").is_array())
        reader.Fail("_storePages", "must be an array");
    // The order of this array matters: UpdateStore fills the pages with lots in the same order.
    for (const auto& path : f.at("_storePages")) {
        Engine::GameObject& o = reader.Object(path, "_storePages");
        auto* page = o.GetComponent<StorePage>();
        if (!page) reader.Fail("_storePages", "object '" + o.Path() + "' has no StorePage");
        storePages_.push_back(page);
    }
    name_ = &reader.Ref<Engine::Text>(f, "_name");
    closeButton_ = reader.OptionalRef<Engine::Button>(f, "_closeButton");
}

// ---- StoreWindowMediator ----

void StoreWindowMediator::Inject(Core::Injector& in) {
    storeConfig_ = in.Get<Data::StoreConfig>();
    userData_ = in.Get<Data::UserData>();
}

void StoreWindowMediator::OnRegister() {
    InitStore();
}

// Each page gets the same number of slots, whatever kind is shown later. The handlers are
// connected after Init because only then do the slots exist, and since the slots are reused for
// every kind, this is needed once.
void StoreWindowMediator::InitStore() {
    for (StorePage* page : view->StorePages()) {
        page->Init(storeConfig_->Items());
        for (StoreItem* slot : page->StoreItems())
            Connect(slot->OnClick, this, &StoreWindowMediator::OnClick);
    }
    Connect(view->OnHidden, this, &StoreWindowMediator::OnHidden);
    // The close control in the window's art leads to the same hide as the backdrop.
    Connect(view->OnClose, this, &StoreWindowMediator::OnWindowBackClick);
    Listen<GameEvent::StoreOpen>(this, &StoreWindowMediator::OnStoreOpen);
    Listen<GameEvent::WindowBackClick>(this, &StoreWindowMediator::OnWindowBackClick);
}

// The slots are filled before the window shows, so the previous kind doesn't appear.
void StoreWindowMediator::OnStoreOpen(Data::StoreType type) {
    UpdateStore(type);
    view->Show();
}

void StoreWindowMediator::UpdateStore(Data::StoreType type) {
    currentConfig_ = (*storeConfig_)[type];
    // The tick belongs to the kind on show: it is found again among its lots.
    lastActive_ = nullptr;
    // The index runs on across pages: with 8 slots a page and 10 lots, the second page shows lots
    // 8 and 9 and hides its other slots. A kind without configuration counts as zero lots, which
    // hides every slot.
    size_t k = 0;
    const size_t lots = currentConfig_ ? currentConfig_->StoreLots().size() : 0;
    for (StorePage* page : view->StorePages()) {
        for (StoreItem* slot : page->StoreItems()) {
            // Slots beyond the kind's lots are hidden rather than left showing another kind.
            const bool used = k < lots;
            slot->Object().SetActive(used);
            if (used) {
                const Data::StoreLot& lot = currentConfig_->StoreLots()[k];
                slot->Init(lot.Id(), (*currentConfig_->LotSprites())[lot.Id()], lot.Price());
                const bool active = userData_->IsActive(lot.Id());
                // Remembered so that a later selection can take the tick off this slot.
                if (active) lastActive_ = slot;
                slot->UpdateAvailableState(userData_->IsItemBought(lot.Id()), active);
            } else {
                // A hidden slot must not keep the id of a lot shown earlier.
                slot->Id.clear();
            }
            ++k;
        }
    }
    std::string name(Data::StoreTypeName(type));
    // The character goes through unsigned char because toupper is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    view->UpdateName(name);
}

void StoreWindowMediator::OnClick(StoreItem* slot) {
    // A tap on the ticked slot changes nothing, and taps are ignored before a kind has been loaded
    // or while the window isn't visible.
    if (!slot || slot == lastActive_ || !currentConfig_ || !view->IsVisible()) return;
    const Data::StoreLot* lot = (*currentConfig_)[slot->Id];
    if (!lot) return;
    const std::string id = lot->Id();
    // A bought lot is selected, an unbought one is bought if the coins suffice, and otherwise the
    // tap has no effect, not even a Click event.
    if (userData_->IsItemBought(id)) {
        slot->UpdateAvailableState(true, true);
        // The former slot loses its tick but still counts as bought, so its price stays hidden.
        // There is no former slot when no lot of this kind was selected.
        if (lastActive_) lastActive_->UpdateAvailableState(true, false);
        lastActive_ = slot;
        dispatcher->Dispatch<GameEvent::Click>();
        // Every kind other than Glasses is stored as a background, so a further kind would need
        // its own branch here. The id is saved before the event so that listeners find the new
        // choice in the user data.
        if (currentConfig_->StoreType() == Data::StoreType::Glasses) {
            userData_->GlassId = id;
            userData_->Save();
            dispatcher->Dispatch<GameEvent::GlassUpdate>(id);
        } else {
            userData_->BackgroundId = id;
            userData_->Save();
            dispatcher->Dispatch<GameEvent::BackgroundUpdate>(id);
        }
    } else if (userData_->CanAfford(lot->Price())) {
        dispatcher->Dispatch<GameEvent::Click>();
        userData_->OnItemBought(id, lot->Price());
        userData_->Save();
        slot->Unlock();
        // Buying doesn't select: this removes the tick that Unlock has just shown, and lastActive_
        // stays as it was. A second tap on the slot selects the lot.
        slot->UpdateAvailableState(true, false);
        dispatcher->Dispatch<GameEvent::UpdateCoins>();
        dispatcher->Dispatch<GameEvent::InterstitialRequest>();
    }
}

void StoreWindowMediator::OnWindowBackClick() {
    // The event also arrives while the store is closed, as the shop listens to it too.
    if (view->IsVisible()) view->Hide();
}

// StoreClosed is sent from the view's hidden signal and not from the click, so it follows the end
// of the hide animation.
void StoreWindowMediator::OnHidden() {
    dispatcher->Dispatch<GameEvent::StoreClosed>();
}

}  // namespace DefaultNamespace::Window::Store

namespace DefaultNamespace {

using Data::GameEvent;

// A null sprite is logged and the current picture stays. The mediator relies on this when it
// passes null for an id it can't find.
void BackgroundView::UpdateBackground(const Engine::SpritePtr& background) {
    if (!background) {
        Engine::Log::Error("Sprite is null");
        return;
    }
    image_->sprite = background;
}

void BackgroundView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    image_ = &reader.Ref<Engine::Image>(f, "_image");
}

void BackgroundMediator::Inject(Core::Injector& in) {
    visualSettings_ = in.Get<::VisualSettings>();
    userData_ = in.Get<Data::UserData>();
    storeConfig_ = in.Get<Data::StoreConfig>();
}

// Without a saved background the backdrop starts with the Fruits picture and follows the tabs.
// With one, the tabs aren't listened to at all. BackgroundUpdate is followed in both cases, so a
// choice in the store shows at once.
void BackgroundMediator::OnRegister() {
    if (userData_->BackgroundId.empty()) {
        view->UpdateBackground(visualSettings_->GetBackgroundSprite(Data::TabType::Fruits));
        Listen<GameEvent::TabClick>(this, &BackgroundMediator::OnTabClick);
    } else {
        const std::string id = userData_->BackgroundId;
        const Data::Config* backgrounds = (*storeConfig_)[Data::StoreType::Backgrounds];
        // Either the kind or the lot can be missing from the configuration; both cases end in a
        // null sprite.
        const Data::StoreLot* lot = backgrounds ? (*backgrounds)[id] : nullptr;
        view->UpdateBackground(lot ? (*backgrounds->MainSprites())[lot->Id()] : nullptr);
    }
    Listen<GameEvent::BackgroundUpdate>(this, &BackgroundMediator::OnBackgroundUpdate);
}

void BackgroundMediator::OnTabClick(Data::TabType tab) {
    view->UpdateBackground(visualSettings_->GetBackgroundSprite(tab));
}

void BackgroundMediator::OnBackgroundUpdate(const std::string& id) {
    // Once a background is chosen the tabs no longer change the picture; otherwise the next tab
    // click would replace the choice.
    dispatcher->RemoveListener<GameEvent::TabClick>(this, &BackgroundMediator::OnTabClick);
    const Data::Config* backgrounds = (*storeConfig_)[Data::StoreType::Backgrounds];
    const Data::StoreLot* lot = backgrounds ? (*backgrounds)[id] : nullptr;
    // The backdrop takes its picture from MainSprites, while the store's slots use LotSprites for
    // the same id.
    view->UpdateBackground(lot ? (*backgrounds->MainSprites())[lot->Id()] : nullptr);
}

}  // namespace DefaultNamespace
