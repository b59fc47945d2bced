#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/Mediation.h"
#include "data/StoreConfig.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "meta/MetaWindowView.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

// The cosmetics store (glass decorations and backgrounds for coins) and the play screen's backdrop.

namespace DefaultNamespace::Window::Store {

// One slot: the lot's thumbnail, its price while it can be bought, the tick while it is selected.
class StoreItem : public Engine::Cloneable<StoreItem> {
  public:
    Engine::Signal<StoreItem*> OnClick;
    std::string Id;

    void Init(const std::string& id, const Engine::SpritePtr& background, std::uint16_t price);
    void UpdateAvailableState(bool available, bool active);
    void Unlock();
    void Click() { OnClick(this); }

    bool PriceShown() const { return priceContainer_->ActiveSelf(); }
    bool TickShown() const { return checkContainer_->ActiveSelf(); }
    Engine::Text* PriceText() const { return priceText_; }
    Engine::Image* Background() const { return background_; }
    Engine::GameObject* Firework() const { return firework_; }

    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const Engine::PointerEvent&) override { Click(); }
    std::unique_ptr<Engine::Component> Clone() const override;
    void RemapReferences(const Engine::CloneMap& map) override;
    // Scene fields (paths): "_background" (Image), "_priceText" (Text), "_priceContainer",
    // "_checkContainer", "_firework" (container of ParticleEffects).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Image* background_ = nullptr;
    Engine::Text* priceText_ = nullptr;
    Engine::GameObject* priceContainer_ = nullptr;
    Engine::GameObject* checkContainer_ = nullptr;
    Engine::GameObject* firework_ = nullptr;
};

// A page of slots built from a template, laid out in a centred grid.
class StorePage : public Engine::Component {
  public:
    void Init(int items);
    const std::vector<StoreItem*>& StoreItems() const { return storeItems_; }

    // Scene fields: "_storeItemTemplate" (path of an inactive StoreItem), "_columns", "_cellSize".
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    StoreItem* template_ = nullptr;
    int columns_ = 4;
    Engine::Vec2 cellSize_{240.f, 320.f};
    std::vector<StoreItem*> storeItems_;
};

class StoreWindowView : public MetaWindowView {
  public:
    Engine::Signal<> OnHidden;
    Engine::Signal<> OnClose;

    const std::vector<StorePage*>& StorePages() const { return storePages_; }
    void UpdateName(const std::string& name) { name_->text = name; }
    Engine::Text* Name() const { return name_; }
    Engine::Button* CloseButton() const { return closeButton_; }
    void OnHide() { OnHidden(); }
    void OnCloseClick() { OnClose(); }

    void Awake() override;
    // Scene fields: "_storePages" (array of StorePage paths), "_name" (Text path), "_closeButton"
    // (path of a Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  protected:
    void HiddenByAnimation() override { OnHide(); }

  private:
    std::vector<StorePage*> storePages_;
    Engine::Text* name_ = nullptr;
    Engine::Button* closeButton_ = nullptr;
    Core::Subscriptions buttons_;
};

// Sells and selects the lots of the kind on show. Slots without a lot of that kind are hidden, and
// the tick is only ever on a lot of that kind.
class StoreWindowMediator : public Core::MediatorOf<StoreWindowView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

    StoreItem* LastActive() const { return lastActive_; }

  private:
    void InitStore();
    void OnStoreOpen(Data::StoreType type);
    void UpdateStore(Data::StoreType type);
    void OnClick(StoreItem* slot);
    void OnWindowBackClick();
    void OnHidden();

    std::shared_ptr<Data::StoreConfig> storeConfig_;
    std::shared_ptr<Data::UserData> userData_;
    const Data::Config* currentConfig_ = nullptr;
    StoreItem* lastActive_ = nullptr;
};

}  // namespace DefaultNamespace::Window::Store

namespace DefaultNamespace {

// The play screen's backdrop.
class BackgroundView : public Core::View {
  public:
    void UpdateBackground(const Engine::SpritePtr& background);
    Engine::Image* Image() const { return image_; }

    // Scene field: "_image" (Image path).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Image* image_ = nullptr;
};

// Follows the ingredient tabs until a background is chosen, then shows the chosen one.
class BackgroundMediator : public Core::MediatorOf<BackgroundView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

  private:
    void OnTabClick(Data::TabType tab);
    void OnBackgroundUpdate(const std::string& id);

    std::shared_ptr<::VisualSettings> visualSettings_;
    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::StoreConfig> storeConfig_;
};

}  // namespace DefaultNamespace
