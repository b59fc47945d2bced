#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/framework/Mediation.h"
#include "data/ShopSettings.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/IRVController.h"
#include "meta/MetaWindowView.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

// The coin shop: video lots that grant coins once a rewarded video has been watched.

namespace DefaultNamespace::Window::Shop {

// A slot of the shop showing one lot.
class ShopItem : public Engine::Component {
  public:
    Engine::Signal<const Data::ShopLot&> OnClick;

    void Init(const Data::ShopLot& shopLot);
    void Click() { OnClick(shopLot_); }
    const Data::ShopLot& Lot() const { return shopLot_; }
    Engine::Text* RewardText() const { return reward_; }

  protected:
    virtual std::string CountPattern() const { return "{0}"; }
    Engine::Text* reward_ = nullptr;
    Data::ShopLot shopLot_;
};

// The slot of a video lot: its watch button follows video availability.
class RVShopItem : public Engine::Cloneable<RVShopItem, ShopItem> {
  public:
    void SetRVAvailableState(bool available, const Engine::SpritePtr& background,
                             const Engine::SpritePtr& clapperBoard, const Engine::SpritePtr& coinBackground,
                             const Engine::SpritePtr& currency, const Engine::Color& textColor);

    Engine::Button* ClaimButton() const { return claimButton_; }
    Engine::Image* Currency() const { return currency_; }
    Engine::Animator* ButtonAnimator() const { return buttonAnimator_; }

    void Awake() override;
    std::unique_ptr<Engine::Component> Clone() const override;
    void RemapReferences(const Engine::CloneMap& map) override;
    // Scene fields (paths): "_reward" (Text), "_background", "_clapperBoard", "_coinBackground",
    // "_currency" (Images), "_text" (Text), "_claimButton" (Button), "_buttonAnimator" (Animator);
    // "_availableSize", "_unavailableSize" ([w, h] of the coin icon).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  protected:
    std::string CountPattern() const override { return "+ {0}"; }

  private:
    Engine::Image* background_ = nullptr;
    Engine::Image* clapperBoard_ = nullptr;
    Engine::Image* coinBackground_ = nullptr;
    Engine::Image* currency_ = nullptr;
    Engine::Text* text_ = nullptr;
    Engine::Button* claimButton_ = nullptr;
    Engine::Animator* buttonAnimator_ = nullptr;
    Engine::Vec2 availableSize_{96.f, 96.f};
    Engine::Vec2 unavailableSize_{72.f, 72.f};
};

class ShopWindowView : public MetaWindowView {
  public:
    Engine::Signal<const Data::ShopLot&> OnShopSlotClick;
    Engine::Signal<> OnClose;

    void Init(const std::vector<Data::ShopLot>& shopLots);
    void SetRvAvailableState(bool available, const Engine::SpritePtr& background,
                             const Engine::SpritePtr& clapperBoard, const Engine::SpritePtr& coinBackground,
                             const Engine::SpritePtr& currency, const Engine::Color& textColor);

    RVShopItem* LastRVShopItem() const { return rvShopItem_; }
    const std::vector<RVShopItem*>& Slots() const { return slots_; }
    Engine::Button* CloseButton() const { return closeButton_; }
    void OnCloseClick() { OnClose(); }

    void Awake() override;
    // Scene fields: "_shopItemRVTemplate" (path of an inactive RVShopItem), "_container" (path),
    // "_spacing" (distance between slots, top down), "_closeButton" (path of a Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    void SlotClick(const Data::ShopLot& lot) { OnShopSlotClick(lot); }

    RVShopItem* template_ = nullptr;
    Engine::GameObject* container_ = nullptr;
    RVShopItem* rvShopItem_ = nullptr;
    std::vector<RVShopItem*> slots_;
    float spacing_ = 260.f;
    Engine::Button* closeButton_ = nullptr;
    Core::Subscriptions buttons_;
};

// Lists the running platform's video lots; an earned video closes the shop and pays the lot's
// coins. After the level has ended the shop no longer opens.
class ShopWindowMediator : public Core::MediatorOf<ShopWindowView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

  private:
    void UpdateShop();
    void OnShopOpen();
    void SetRVStatus();
    void OnLevelComplete();
    void OnWindowBackClick();
    void HideWindow();
    void ShopWindowViewOnOnShopSlotClick(const Data::ShopLot& lot);
    void OnRvShown(bool earned);
    void UpdateCoins();

    std::shared_ptr<Data::ShopSettings> shopSettings_;
    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<RV::IRVController> rvController_;
    std::shared_ptr<::VisualSettings> visualSettings_;
    Data::ShopLot shopLot_;
};

}  // namespace DefaultNamespace::Window::Shop
