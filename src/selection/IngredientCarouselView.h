#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/framework/Mediation.h"
#include "data/IngredientSettings.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "data/interfaces/ITutorialController.h"
#include "platform/engine/PagedScrollView.h"
#include "platform/engine/Routine.h"
#include "selection/IngredientItem.h"

namespace DefaultNamespace {

// The paged carousel of the current tab's ingredients, with the hint marker on the hinted item or
// an arrow towards its page. A press on an item is held until the touch reader has decided: a tap
// is reported through OnClick, a swipe is dropped.
class IngredientCarouselView : public Core::View {
  public:
    Engine::Signal<Data::IngredientClick> OnClick;
    Engine::Signal<> OnUpdatePage;

    void Init(const IngredientPanelSetting& setting);
    void Init(const std::vector<Data::IngredientPtr>& ingredients);
    void DetachAll();
    void ResetPage();
    void ResetPages() { ResetPage(); }
    void OnPageChanged(int current, int previous);
    IngredientItem* SetPageHint(Data::IngredientType ingredientType,
                                Data::IngredientType clickedIngredientType, bool showIngredientHint);
    void SetActiveTutorialIngredient(Data::IngredientType type);
    void HidePageHints();
    void UpdateBackground(const Engine::Color& color);
    void Unlock(Data::IngredientType type);
    void DisableSwipe();
    void WrongIngredientClick(Data::IngredientType type);

    // For the mediator, tests and the autoplay player: the pages, the page on screen (0-based), the
    // item that last showed an ingredient, and whether each arrow is up.
    const std::vector<IngredientPage*>& Pages() const { return pages_; }
    int CurrentPageIndex() const { return currentPageIndex_; }
    IngredientItem* ItemOf(Data::IngredientType type) const;
    bool LeftHintShown() const { return leftPageHint_ && leftPageHint_->ActiveSelf(); }
    bool RightHintShown() const { return rightPageHint_ && rightPageHint_->ActiveSelf(); }
    Engine::PagedScrollView* ScrollView() const { return scrollView_; }
    Engine::Image* Background() const { return background_; }

    void Awake() override;
    void OnDestroy() override;
    // Scene fields: "_leftPageHint", "_rightPageHint" (paths), "_background" (Image path), "_pages"
    // (paths of IngredientPage objects, in page order), "_scrollView" (path of the PagedScrollView).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    void OnIngredientClick(Data::IngredientClick click, IngredientItem* item);
    void OnMobileClick();
    void OnSwipe();
    void DetachReader();
    Engine::TouchReader* Reader();

    Engine::GameObject* leftPageHint_ = nullptr;
    Engine::GameObject* rightPageHint_ = nullptr;
    Engine::Image* background_ = nullptr;
    std::vector<IngredientPage*> pages_;
    Engine::PagedScrollView* scrollView_ = nullptr;
    Engine::TouchReader* touchReader_ = nullptr;
    bool readerLooked_ = false;
    int currentPageIndex_ = 0;
    std::optional<Data::IngredientClick> ingredientClick_;
    IngredientItem* ingredientItem_ = nullptr;
    std::map<Data::IngredientType, IngredientItem*> ingredients_;
};

// The carousel's logic: taps to IngredientClick, hint placement on ShowHint, page changes and tab
// changes, the wrong-ingredient shake, and the tutorial pointer on tutorial levels.
class IngredientCarouselMediator : public Core::MediatorOf<IngredientCarouselView> {
  public:
    static constexpr float DELAY_BEFORE_SHOW_TUTORIAL = 2.f;

    void Inject(Core::Injector& in);
    void OnRegister() override;

    bool ShowIngredientHint() const;

  private:
    void OnIngredientClick(Data::IngredientClick click);
    void OnUpdatePage();
    void ShowPageHint(const Data::HintConfig& hint);
    void PlaceHint();
    void OnTabClick(Data::TabType tab);
    void OnLevelComplete();
    void OnWrongIngredientUpdate(Data::IngredientType type);
    void OnBottomPanelShown();
    Engine::Routine ShowTutorial();

    std::shared_ptr<ITutorialController> tutorialController_;
    std::shared_ptr<ISmoothieGoalController> smoothieGoalController_;
    std::shared_ptr<::VisualSettings> visualSettings_;
    std::shared_ptr<Data::UserData> userData_;

    Data::HintConfig hintConfig_{static_cast<Data::IngredientType>(0), static_cast<Data::TabType>(0)};
    Data::IngredientType tutorialIngredientType_ = Data::IngredientType::None;
    Data::IngredientType clickedIngredientType_ = Data::IngredientType::None;
    bool listensToBottomPanel_ = false;
};

}  // namespace DefaultNamespace
