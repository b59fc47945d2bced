/*
 * Fills the carousel's cells, holds presses until they prove to be taps, and keeps the hint
 * marker, page arrows and tutorial pointer in step with the page on screen. Init with the setting
 * builds the cells, so it has to run before Init with the ingredients. A press on a cell waits for
 * the touch reader; a tap then goes through the view's OnClick to the mediator, which remembers
 * the type and dispatches IngredientClick. A page change, reset or new hint ends in PlaceHint,
 * which has the view mark the cell and sends the result on as IngredientHint.
 */
#include "selection/IngredientCarouselView.h"

#include <algorithm>
#include <any>
#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

// ---- IngredientCarouselView ----

void IngredientCarouselView::Awake() {
    if (scrollView_) scrollView_->onPageChanged.Connect(this, &IngredientCarouselView::OnPageChanged);
}

void IngredientCarouselView::OnDestroy() {
    if (scrollView_) scrollView_->onPageChanged.Disconnect(this, &IngredientCarouselView::OnPageChanged);
    DetachReader();
}

// The child search runs once, and a null result is remembered too, so a reader added after the
// first call is not found.
Engine::TouchReader* IngredientCarouselView::Reader() {
    if (!readerLooked_) {
        readerLooked_ = true;
        touchReader_ = Object().GetComponentInChildren<Engine::TouchReader>();
    }
    return touchReader_;
}

void IngredientCarouselView::Init(const IngredientPanelSetting& setting) {
    for (IngredientPage* page : pages_) page->Init(setting.IngredientPerPage());
}

// The counter n runs on across pages: with 8 cells per page, the ingredient at index 8 lands in
// the first cell of the second page. Ingredients beyond the last cell are not shown.
void IngredientCarouselView::Init(const std::vector<Data::IngredientPtr>& ingredients) {
    size_t n = 0;
    for (IngredientPage* page : pages_) {
        for (IngredientItem* item : page->Ingredients()) {
            // Fewer ingredients than cells is a data error: the cells left over stay empty.
            const bool filled = n < ingredients.size() && ingredients[n];
            item->Object().SetActive(filled);
            if (filled) {
                const Data::IngredientPtr& ingredient = ingredients[n];
                item->Init(ingredient->IngredientImage().Icon(), ingredient->IngredientType(), ingredient);
                item->SetAvailableState(ingredient->Available(), ingredient->Price());
                item->OnClick.Connect(this, &IngredientCarouselView::OnIngredientClick);
                // The map is not cleared between fills, so a type missing from the new list still
                // leads to the cell that last showed it.
                ingredients_[ingredient->IngredientType()] = item;
            }
            ++n;
        }
    }
    // Filling a cell clears its hint marker; the reset raises OnUpdatePage, which lets the
    // mediator place the hint on the new contents.
    ResetPage();
}

void IngredientCarouselView::DetachAll() {
    for (IngredientPage* page : pages_)
        for (IngredientItem* item : page->Ingredients())
            item->OnClick.Disconnect(this, &IngredientCarouselView::OnIngredientClick);
}

void IngredientCarouselView::ResetPage() {
    currentPageIndex_ = 0;
    // The scroll view counts pages from 1, while currentPageIndex_ counts from 0.
    if (scrollView_) scrollView_->SetPage(1, false);
    OnUpdatePage();
}

void IngredientCarouselView::OnPageChanged(int current, int /*previous*/) {
    // With three pages, a current of 3 gives index 2, and so would 4. The max keeps the upper
    // bound at 0 when there are no pages, because std::clamp needs low <= high.
    const int last = std::max(0, static_cast<int>(pages_.size()) - 1);
    currentPageIndex_ = std::clamp(current - 1, 0, last);
    OnUpdatePage();
}

// Marks the hinted ingredient's cell and points the arrows at its page. With index 1 on screen and
// the ingredient on page index 0, the left arrow goes up and the right one down. The arrows do not
// depend on showIngredientHint, which only withholds the marker. When no active cell has the type,
// the result is null and the arrows stay as they were.
IngredientItem* IngredientCarouselView::SetPageHint(Data::IngredientType ingredientType,
                                                    Data::IngredientType clickedIngredientType,
                                                    bool showIngredientHint) {
    IngredientItem* result = nullptr;
    for (size_t p = 0; p < pages_.size(); ++p) {
        for (IngredientItem* item : pages_[p]->Ingredients()) {
            item->SetHintState(false);
            item->SetTutorialState(false);
            // A cell left empty by the last fill is inactive but keeps its earlier type, so the
            // type alone would match stale cells.
            if (!item->Object().ActiveSelf() || item->IngredientType() != ingredientType) continue;
            // The marker is withheld when the hinted ingredient is also the one clicked last.
            item->SetHintState(ingredientType != clickedIngredientType && showIngredientHint);
            result = item;
            const int page = static_cast<int>(p);
            if (page == currentPageIndex_) {
                HidePageHints();
                break;  // the rest of this page is not visited
            }
            if (leftPageHint_) leftPageHint_->SetActive(page < currentPageIndex_);
            if (rightPageHint_) rightPageHint_->SetActive(page > currentPageIndex_);
        }
    }
    return result;
}

// The pointer appears only on a cell whose hint marker is already on, so SetPageHint has to run
// first.
void IngredientCarouselView::SetActiveTutorialIngredient(Data::IngredientType type) {
    for (IngredientPage* page : pages_)
        for (IngredientItem* item : page->Ingredients())
            item->SetTutorialState(item->IngredientType() == type && item->IsHint());
}

void IngredientCarouselView::HidePageHints() {
    if (leftPageHint_) leftPageHint_->SetActive(false);
    if (rightPageHint_) rightPageHint_->SetActive(false);
}

void IngredientCarouselView::UpdateBackground(const Engine::Color& color) {
    if (background_) background_->color = color;
}

// Updates the cell's look and, through the item's Unlock, the ingredient's own availability. The
// break ends only the current page's search, so the other pages are still looked through.
void IngredientCarouselView::Unlock(Data::IngredientType type) {
    for (IngredientPage* page : pages_) {
        for (IngredientItem* item : page->Ingredients()) {
            if (item->Object().ActiveSelf() && item->IngredientType() == type) {
                item->SetAvailableState(true, 0);
                item->Unlock();
                break;
            }
        }
    }
}

// Nothing in this class turns swiping back on afterwards.
void IngredientCarouselView::DisableSwipe() {
    if (!scrollView_) return;
    scrollView_->SetMinSwipeDistance(Engine::TouchReader::NO_SWIPE);
    if (auto* hits = scrollView_->Object().GetComponentInChildren<Engine::HitTestGroup>())
        hits->SetEnabled(false);
}

void IngredientCarouselView::WrongIngredientClick(Data::IngredientType type) {
    if (IngredientItem* item = ItemOf(type))
        item->Wrong();
    else
        Engine::Log::Error("No carousel item for " + std::string(Data::IngredientName(type)));
}

IngredientItem* IngredientCarouselView::ItemOf(Data::IngredientType type) const {
    auto it = ingredients_.find(type);
    return it == ingredients_.end() ? nullptr : it->second;
}

// Tap or swipe: the press is held until the touch reader tells which it was.
void IngredientCarouselView::OnIngredientClick(Data::IngredientClick click, IngredientItem* item) {
    // A newer press overwrites the held one, so at most one is pending.
    ingredientClick_ = click;
    ingredientItem_ = item;
    if (Engine::TouchReader* reader = Reader()) {
        reader->onClick.Connect(this, &IngredientCarouselView::OnMobileClick);
        reader->onSwipe.Connect(this, &IngredientCarouselView::OnSwipe);
    }
}

// Tap and swipe both end up here, so whichever comes first removes both handlers. It reads
// touchReader_ directly to avoid starting a child search during OnDestroy.
void IngredientCarouselView::DetachReader() {
    if (!touchReader_) return;
    touchReader_->onClick.Disconnect(this, &IngredientCarouselView::OnMobileClick);
    touchReader_->onSwipe.Disconnect(this, &IngredientCarouselView::OnSwipe);
}

void IngredientCarouselView::OnMobileClick() {
    DetachReader();
    if (!ingredientClick_) return;
    // The press is copied and cleared before OnClick runs, so a press stored by a listener would
    // not be wiped afterwards.
    const Data::IngredientClick click = *ingredientClick_;
    IngredientItem* item = ingredientItem_;
    ingredientClick_.reset();
    ingredientItem_ = nullptr;
    OnClick(click);
    // This follows the listeners, so the tapped cell ends up unmarked even if one of them has just
    // placed the hint on it again.
    if (item) {
        item->SetHintState(false);
        item->SetTutorialState(false);
    }
}

void IngredientCarouselView::OnSwipe() {
    DetachReader();
    ingredientClick_.reset();
    ingredientItem_ = nullptr;
}

void IngredientCarouselView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    leftPageHint_ = &reader.RequiredObject(f, "_leftPageHint");
    rightPageHint_ = &reader.RequiredObject(f, "_rightPageHint");
    background_ = &reader.Ref<Engine::Image>(f, "_background");
    scrollView_ = &reader.Ref<Engine::PagedScrollView>(f, "_scrollView");
    if (!f.contains("_pages") || !f.at("_pages").is_array() || f.at("_pages").empty())
        reader.Fail("_pages", "must be a non-empty list of page paths");
    // The list order gives the page indices that SetPageHint compares with the current page;
    // clearing first keeps a repeated Load from appending.
    pages_.clear();
    for (const auto& path : f.at("_pages")) {
        auto* page = reader.Object(path, "_pages").GetComponent<IngredientPage>();
        if (!page) reader.Fail("_pages", "object '" + path.dump() + "' has no IngredientPage");
        pages_.push_back(page);
    }
}

// ---- IngredientCarouselMediator ----

void IngredientCarouselMediator::Inject(Core::Injector& in) {
    tutorialController_ = in.Get<ITutorialController>();
    smoothieGoalController_ = in.Get<ISmoothieGoalController>();
    visualSettings_ = in.Get<::VisualSettings>();
    userData_ = in.Get<Data::UserData>();
}

// The limit is inclusive: if it is 5, level 5 still shows the marker and level 6 does not.
bool IngredientCarouselMediator::ShowIngredientHint() const {
    return userData_->Level <= visualSettings_->FreeIngredientHintLevel();
}

void IngredientCarouselMediator::OnRegister() {
    Connect(view->OnClick, this, &IngredientCarouselMediator::OnIngredientClick);
    Connect(view->OnUpdatePage, this, &IngredientCarouselMediator::OnUpdatePage);
    Listen<GameEvent::ShowHint>(this, &IngredientCarouselMediator::ShowPageHint);
    Listen<GameEvent::TabClick>(this, &IngredientCarouselMediator::OnTabClick);
    Listen<GameEvent::LevelComplete>(this, &IngredientCarouselMediator::OnLevelComplete);
    Listen<GameEvent::WrongIngredientUpdate>(this, &IngredientCarouselMediator::OnWrongIngredientUpdate);
    // The check is made once, at registration; a tutorial that begins later does not start the
    // pointer routine.
    if (tutorialController_->IsInTutorial()) {
        Listen<GameEvent::BottomPanelShown>(this, &IngredientCarouselMediator::OnBottomPanelShown);
        listensToBottomPanel_ = true;
    }
    view->UpdateBackground(visualSettings_->GetCarouselBackgroundSprite(Data::TabType::Fruits));
}

void IngredientCarouselMediator::OnIngredientClick(Data::IngredientClick click) {
    // Stored before dispatching, because a listener may bring about a new ShowHint, and PlaceHint
    // compares the hint with this value. ShowTutorial waits on it as well.
    clickedIngredientType_ = click.IngredientType();
    dispatcher->Dispatch<GameEvent::IngredientClick>(click);
}

void IngredientCarouselMediator::PlaceHint() {
    IngredientItem* item =
        view->SetPageHint(hintConfig_.IngredientType(), clickedIngredientType_, ShowIngredientHint());
    // The item is null when the hinted ingredient is not on the carousel, so listeners have to
    // accept null.
    dispatcher->Dispatch<GameEvent::IngredientHint>(item);
}

void IngredientCarouselMediator::OnUpdatePage() {
    PlaceHint();
}

void IngredientCarouselMediator::ShowPageHint(const Data::HintConfig& hint) {
    // Kept so that later page and tab changes can place the same hint again.
    hintConfig_ = hint;
    PlaceHint();
}

void IngredientCarouselMediator::OnTabClick(Data::TabType tab) {
    // ResetPage places the hint again, but SetPageHint leaves the arrows alone when it finds no
    // match, so they have to be hidden before it.
    if (tab != hintConfig_.TabType()) view->HidePageHints();
    view->UpdateBackground(visualSettings_->GetCarouselBackgroundSprite(tab));
    view->ResetPage();
}

void IngredientCarouselMediator::OnLevelComplete() {
    // Only taps are cut off; page changes and hints are still handled.
    view->OnClick.Disconnect(this, &IngredientCarouselMediator::OnIngredientClick);
}

void IngredientCarouselMediator::OnWrongIngredientUpdate(Data::IngredientType type) {
    view->WrongIngredientClick(type);
}

void IngredientCarouselMediator::OnBottomPanelShown() {
    dispatcher->RemoveListener<GameEvent::BottomPanelShown>(this,
                                                            &IngredientCarouselMediator::OnBottomPanelShown);
    // The flag is cleared before the routine starts, so a repeated event cannot start a second
    // one.
    if (!listensToBottomPanel_) return;
    listensToBottomPanel_ = false;
    view->StartRoutine(ShowTutorial());
}

// Leads the player through the goals in order. With goals A and B, it points at A, waits until A
// was the last click, then waits until the current goal is neither A nor None, and only then
// points at B.
Engine::Routine IngredientCarouselMediator::ShowTutorial() {
    co_await Engine::WaitRealSeconds{DELAY_BEFORE_SHOW_TUTORIAL};
    // Held by value, since the loop is suspended between goals and must not depend on the
    // controller's list staying unchanged.
    const std::vector<Data::GoalConfig> goals = smoothieGoalController_->GoalConfigs();
    for (const Data::GoalConfig& goal : goals) {
        const Data::IngredientType type =
            goal.Ingredient() ? goal.Ingredient()->IngredientType() : Data::IngredientType::None;
        tutorialIngredientType_ = type;
        view->SetActiveTutorialIngredient(type);
        Engine::WaitUntil clicked{[this, type] { return clickedIngredientType_ == type; }};
        co_await clicked;
        Engine::WaitUntil moved{[this, type] {
            const Data::IngredientType current = smoothieGoalController_->CurrentGoal();
            return current != type && current != Data::IngredientType::None;
        }};
        co_await moved;
    }
}

}  // namespace DefaultNamespace
