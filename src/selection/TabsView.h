#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/Mediation.h"
#include "data/IngredientSettings.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "platform/engine/Components.h"
#include "selection/IngredientCarouselView.h"

namespace DefaultNamespace::Tab {

// One ingredient tab: its body and edge shadows by availability, the lock with the level it opens
// at, the hint marker and the unlock effect.
class Tab : public Engine::Component {
  public:
    static const std::string& LEVEL_PATTERN();

    // Raised on a click: the tab's type and whether it is locked.
    Engine::Signal<Data::TabType, bool> OnClick;

    void Init(Data::TabType type);
    void Init(const Engine::SpritePtr& normal, const Engine::SpritePtr& leftShadow,
              const Engine::SpritePtr& rightShadow);
    void SetLockState(bool locked, std::uint32_t level);
    void SetHintState(bool hint);
    void Unlock();

    Data::TabType TabType() const { return tabType_; }
    bool Locked() const { return locked_; }
    bool Hint() const { return hint_; }
    const Engine::SpritePtr& Normal() const { return normal_; }
    Engine::Image* Background() const { return background_; }
    Engine::Image* LeftShadow() const { return leftShadow_; }
    Engine::Image* RightShadow() const { return rightShadow_; }
    Engine::Text* LevelLabel() const { return level_; }
    Engine::Text* NameLabel() const { return tabName_; }
    bool LockShown() const { return lock_ && lock_->ActiveSelf(); }
    bool HintShown() const { return hintTransform_ && hintTransform_->ActiveSelf(); }

    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const Engine::PointerEvent&) override { OnClick(tabType_, locked_); }
    // Scene fields: "_tabName", "_level" (Text paths), "_background", "_leftShadow", "_rightShadow"
    // (Image paths), "_lock", "_hintTransform", "_fireworks" (paths).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* tabName_ = nullptr;
    Engine::Image* background_ = nullptr;
    Engine::Image* leftShadow_ = nullptr;
    Engine::Image* rightShadow_ = nullptr;
    Engine::GameObject* lock_ = nullptr;
    Engine::GameObject* hintTransform_ = nullptr;
    Engine::GameObject* fireworks_ = nullptr;
    Engine::Text* level_ = nullptr;
    Engine::SpritePtr normal_;
    bool locked_ = false;
    bool hint_ = false;
    Data::TabType tabType_ = Data::TabType::Fruits;
};

}  // namespace DefaultNamespace::Tab

namespace DefaultNamespace {

// The row of tabs over the carousel. It owns the carousel's set-up: the cells and their refills.
class TabsView : public Core::View {
  public:
    static constexpr int TAB_COUNT = 3;

    void Init();
    void InitPages(const IngredientPanelSetting& setting);
    void UpdateImages(const std::vector<Data::IngredientPtr>& ingredients);
    void SetTabHint(Data::TabType type, bool hint);
    void Unlock(Data::IngredientType type);
    void DisableSwipe();

    const std::vector<Tab::Tab*>& Tabs() const { return tabs_; }
    IngredientCarouselView* Carousel() const { return carousel_; }

    // Scene fields: "_carousel" (path of the IngredientCarouselView).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    IngredientCarouselView* carousel_ = nullptr;
    std::vector<Tab::Tab*> tabs_;
};

// The tabs' logic: locks and looks from the level's availability, tab clicks that refill the
// carousel, the hint marker of the tab holding the hinted ingredient, the unlock celebration once
// per tab, the unlock effect of a bought ingredient, and the carousel switched off at level end.
class TabsMediator : public Core::MediatorOf<TabsView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

    Data::TabType CurrentTab() const { return currentTab_; }
    int CurrentTabIndex() const { return currentTabIndex_; }

  private:
    void OnTabClick(Data::TabType type, bool locked);
    void OnShowHint(const Data::HintConfig& hint);
    void OnUpdateStates();
    void OnIngredientBought(Data::IngredientType type);
    void OnLevelComplete();
    void OnBottomPanelShown();
    void UpdateTabsState();
    bool IsNextTabAvailable(size_t index) const;
    void ReorderTabs(int index);

    std::shared_ptr<::VisualSettings> visualSettings_;
    std::shared_ptr<Data::IngredientSettings> ingredientSettings_;
    std::shared_ptr<Data::UserData> userData_;
    Data::TabType currentTab_ = Data::TabType::Fruits;
    int currentTabIndex_ = 0;
    Tab::Tab* tabToUnlock_ = nullptr;
};

}  // namespace DefaultNamespace
