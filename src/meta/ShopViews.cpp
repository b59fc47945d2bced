/*
 * Builds the shop's list of video lots and pays out coins for a watched video. The window view
 * clones one slot per video lot, and a slot's click carries its lot up to the mediator. The
 * mediator remembers that lot, sends RVRequest and waits for RVShown; an earned answer closes the
 * shop, then adds and saves the coins. Closing the shop in any other way drops the pending answer.
 */
#include "meta/ShopViews.h"

#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Window::Shop {

using Data::GameEvent;

// ---- ShopItem ----

void ShopItem::Init(const Data::ShopLot& shopLot) {
    // The count replaces the first "{0}" of the pattern: for a count of 50, "+ {0}" has it at
    // index 2, and swapping those 3 characters gives "+ 50". The lot is stored even when there is
    // no reward text, because Click sends it.
    if (reward_) {
        std::string text = CountPattern();
        const std::string count = std::to_string(shopLot.Count());
        if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, count);
        reward_->text = text;
    }
    shopLot_ = shopLot;
}

// ---- RVShopItem ----

void RVShopItem::Awake() {
    claimButton_->onClick.Connect(static_cast<ShopItem*>(this), &ShopItem::Click);
}

// The copy constructor also copies the pointers, which still lead to the original's text, images
// and button until RemapReferences redirects them.
std::unique_ptr<Engine::Component> RVShopItem::Clone() const {
    auto copy = std::make_unique<RVShopItem>(*this);
    copy->OnClick = {};  // handlers belong to the original's listeners
    return copy;
}

// Each pointer to another component needs a line here, the inherited reward_ included; one left
// out would make a clone change the template's parts instead of its own.
void RVShopItem::RemapReferences(const Engine::CloneMap& map) {
    reward_ = map.Remap(reward_);
    background_ = map.Remap(background_);
    clapperBoard_ = map.Remap(clapperBoard_);
    coinBackground_ = map.Remap(coinBackground_);
    currency_ = map.Remap(currency_);
    text_ = map.Remap(text_);
    claimButton_ = map.Remap(claimButton_);
    buttonAnimator_ = map.Remap(buttonAnimator_);
}

void RVShopItem::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    reward_ = &reader.Ref<Engine::Text>(f, "_reward");
    background_ = &reader.Ref<Engine::Image>(f, "_background");
    clapperBoard_ = &reader.Ref<Engine::Image>(f, "_clapperBoard");
    coinBackground_ = &reader.Ref<Engine::Image>(f, "_coinBackground");
    currency_ = &reader.Ref<Engine::Image>(f, "_currency");
    text_ = &reader.Ref<Engine::Text>(f, "_text");
    claimButton_ = &reader.Ref<Engine::Button>(f, "_claimButton");
    buttonAnimator_ = &reader.Ref<Engine::Animator>(f, "_buttonAnimator");
    if (f.contains("_availableSize"))
        availableSize_ = reader.Vec2Value(f.at("_availableSize"), "_availableSize");
    if (f.contains("_unavailableSize"))
        unavailableSize_ = reader.Vec2Value(f.at("_unavailableSize"), "_unavailableSize");
}

void RVShopItem::SetRVAvailableState(bool available, const Engine::SpritePtr& background,
                                     const Engine::SpritePtr& clapperBoard,
                                     const Engine::SpritePtr& coinBackground,
                                     const Engine::SpritePtr& currency, const Engine::Color& textColor) {
    buttonAnimator_->SetEnabled(available);
    claimButton_->interactable = available;
    background_->sprite = background;
    clapperBoard_->sprite = clapperBoard;
    coinBackground_->sprite = coinBackground;
    currency_->sprite = currency;
    text_->color = textColor;
    currency_->Object().rect.sizeDelta = available ? availableSize_ : unavailableSize_;
}

// ---- ShopWindowView ----

void ShopWindowView::Awake() {
    MetaWindowView::Awake();
    if (closeButton_) buttons_.Connect(closeButton_->onClick, this, &ShopWindowView::OnCloseClick);
}

void ShopWindowView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    template_ = &reader.Ref<RVShopItem>(f, "_shopItemRVTemplate");
    container_ = &reader.RequiredObject(f, "_container");
    spacing_ = reader.Get<float>(f, "_spacing", spacing_);
    closeButton_ = reader.OptionalRef<Engine::Button>(f, "_closeButton");
}

// Call this once: slots are appended and earlier ones are not removed. The collected pointers lead
// into shopLots and are used only during this call, as each slot keeps its own copy of its lot.
void ShopWindowView::Init(const std::vector<Data::ShopLot>& shopLots) {
    std::vector<const Data::ShopLot*> videoLots;
    for (const Data::ShopLot& lot : shopLots)
        if (lot.PriceType() == Data::PriceType::RV) videoLots.push_back(&lot);
    // Centres the column on the container. Three lots at spacing 260 give a top of (3 - 1) / 2 *
    // 260 = 260, so the slots sit at y 260, 0 and -260. The cast comes before the subtraction
    // because an unsigned size of 0 minus 1 would wrap round.
    const float top = (static_cast<float>(videoLots.size()) - 1.f) / 2.f * spacing_;
    for (size_t i = 0; i < videoLots.size(); ++i) {
        Engine::GameObject& o = GetScene().Instantiate(template_->Object(), *container_);
        o.name = "Lot" + std::to_string(i + 1);
        o.rect.anchoredPosition = {0.f, top - static_cast<float>(i) * spacing_};
        // The template is kept inactive, so its clone has to be switched on.
        o.SetActive(true);
        auto* slot = o.GetComponent<RVShopItem>();
        slot->Init(*videoLots[i]);
        buttons_.Connect(slot->OnClick, this, &ShopWindowView::SlotClick);
        slots_.push_back(slot);
        rvShopItem_ = slot;
    }
}

void ShopWindowView::SetRvAvailableState(bool available, const Engine::SpritePtr& background,
                                         const Engine::SpritePtr& clapperBoard,
                                         const Engine::SpritePtr& coinBackground,
                                         const Engine::SpritePtr& currency, const Engine::Color& textColor) {
    if (rvShopItem_)
        rvShopItem_->SetRVAvailableState(available, background, clapperBoard, coinBackground, currency,
                                         textColor);
}

// ---- ShopWindowMediator ----

void ShopWindowMediator::Inject(Core::Injector& in) {
    shopSettings_ = in.Get<Data::ShopSettings>();
    userData_ = in.Get<Data::UserData>();
    visualSettings_ = in.Get<::VisualSettings>();
    // The video controller is optional; without a binding the pointer stays null and SetRVStatus
    // reports videos as unavailable.
    if (in.HasBinding<RV::IRVController>()) rvController_ = in.Get<RV::IRVController>();
}

void ShopWindowMediator::OnRegister() {
    UpdateShop();
    Connect(view->OnShopSlotClick, this, &ShopWindowMediator::ShopWindowViewOnOnShopSlotClick);
    // The close control in the window's art closes the shop as it closes itself.
    Connect(view->OnClose, this, &ShopWindowMediator::HideWindow);
    Listen<GameEvent::ShopOpen>(this, &ShopWindowMediator::OnShopOpen);
    Listen<GameEvent::LevelComplete>(this, &ShopWindowMediator::OnLevelComplete);
    Listen<GameEvent::WindowBackClick>(this, &ShopWindowMediator::OnWindowBackClick);
}

void ShopWindowMediator::UpdateShop() {
    view->Init(shopSettings_->ShopLots());
}

void ShopWindowMediator::OnShopOpen() {
    if (rvController_) Connect(rvController_->OnAvailableChange, this, &ShopWindowMediator::SetRVStatus);
    // Refreshed before Show, so that the window opens with the current availability.
    SetRVStatus();
    view->Show();
}

void ShopWindowMediator::SetRVStatus() {
    const bool available = rvController_ && rvController_->IsAvailable();
    const auto& look = visualSettings_->ShopWindowRvAvailableSetting();
    view->SetRvAvailableState(available, look.GetBackground(available), look.GetClapperBoard(available),
                              look.GetCoinBackground(available), look.GetCurrency(available),
                              look.GetTextColor(available));
}

// Stops later openings only; a shop that is already open is not hidden here.
void ShopWindowMediator::OnLevelComplete() {
    dispatcher->RemoveListener<GameEvent::ShopOpen>(this, &ShopWindowMediator::OnShopOpen);
}

void ShopWindowMediator::OnWindowBackClick() {
    HideWindow();
}

void ShopWindowMediator::HideWindow() {
    // The close button, a back click and a payout all end here; the check keeps a window that is
    // no longer visible from sending ShopClosed again.
    if (!view->IsVisible()) return;
    // A pending video answer belongs to the open shop: a closed shop pays nothing.
    dispatcher->RemoveListener<GameEvent::RVShown>(this, &ShopWindowMediator::OnRvShown);
    view->Hide();
    dispatcher->Dispatch<GameEvent::ShopClosed>();
}

void ShopWindowMediator::ShopWindowViewOnOnShopSlotClick(const Data::ShopLot& lot) {
    dispatcher->Dispatch<GameEvent::Click>();
    // RVShown brings only a yes or no, so the lot must be remembered here. Tapping another lot
    // before the answer replaces it, and the last one tapped is paid.
    shopLot_ = lot;
    // One pending request at a time: a second tap asks again but is answered once.
    Listen<GameEvent::RVShown>(this, &ShopWindowMediator::OnRvShown);
    // Sent after the listener is in place, so an answer given during this dispatch is not missed.
    dispatcher->Dispatch<GameEvent::RVRequest>();
}

void ShopWindowMediator::OnRvShown(bool earned) {
    // Removed whether or not the video was earned, so one request pays at most once and the next
    // payment needs a new tap.
    dispatcher->RemoveListener<GameEvent::RVShown>(this, &ShopWindowMediator::OnRvShown);
    if (earned) UpdateCoins();
}

void ShopWindowMediator::UpdateCoins() {
    // Closing leaves shopLot_ untouched, so the count is still there to pay. The coins are added
    // and saved before UpdateCoins goes out, so its listeners can read the new total.
    HideWindow();
    userData_->AddCoins(shopLot_.Count());
    userData_->Save();
    dispatcher->Dispatch<GameEvent::UpdateCoins>();
}

}  // namespace DefaultNamespace::Window::Shop
