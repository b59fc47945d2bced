/*
 * Runs the row of three ingredient tabs: which are locked, which is current and what the carousel
 * shows. Tab draws a single tab, TabsView finds the tabs and passes work on to the carousel, and
 * TabsMediator holds the current tab and makes the decisions. Clicks and game events reach the
 * mediator, which reads the tab settings and user data, refreshes the tabs and then refills the
 * carousel. OnRegister has to come first, because the handlers work on the list that
 * TabsView::Init fills.
 */
#include "selection/TabsView.h"

#include <any>
#include <cctype>
#include <stdexcept>

#include "data/ViewExtensions.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace::Tab {

const std::string& Tab::LEVEL_PATTERN() {
    static const std::string pattern = std::string("{0}") + "\n" + "LVL";
    return pattern;
}

void Tab::Init(Data::TabType type) {
    tabType_ = type;
    if (tabName_) {
        std::string name(Data::TabName(type));
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        tabName_->text = name;
    }
}

// A null shadow sprite hides that shadow's object and leaves its last sprite in place, while the
// body sprite is assigned as given.
void Tab::Init(const Engine::SpritePtr& normal, const Engine::SpritePtr& leftShadow,
               const Engine::SpritePtr& rightShadow) {
    normal_ = normal;
    if (background_) background_->sprite = normal;
    auto shadow = [](Engine::Image* image, const Engine::SpritePtr& sprite) {
        if (!image) return;
        image->Object().SetActive(sprite != nullptr);
        if (sprite) image->sprite = sprite;
    };
    shadow(leftShadow_, leftShadow);
    shadow(rightShadow_, rightShadow);
}

// The level label is written only while locked; an unlocked tab keeps its old text.
void Tab::SetLockState(bool locked, std::uint32_t level) {
    locked_ = locked;
    if (lock_) lock_->SetActive(locked);
    if (locked && level_) {
        std::string text = LEVEL_PATTERN();
        // Works on a copy, since the pattern is shared; level 7 gives "7", a line break and "LVL".
        text.replace(text.find("{0}"), 3, std::to_string(level));
        level_->text = text;
    }
}

void Tab::SetHintState(bool hint) {
    hint_ = hint;
    if (hintTransform_) hintTransform_->SetActive(hint);
}

void Tab::Unlock() {
    if (fireworks_) Data::ViewExtensions::PlayParticles(*fireworks_);
}

void Tab::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    tabName_ = &reader.Ref<Engine::Text>(f, "_tabName");
    level_ = &reader.Ref<Engine::Text>(f, "_level");
    background_ = &reader.Ref<Engine::Image>(f, "_background");
    leftShadow_ = &reader.Ref<Engine::Image>(f, "_leftShadow");
    rightShadow_ = &reader.Ref<Engine::Image>(f, "_rightShadow");
    lock_ = &reader.RequiredObject(f, "_lock");
    hintTransform_ = &reader.RequiredObject(f, "_hintTransform");
    fireworks_ = &reader.RequiredObject(f, "_fireworks");
}

}  // namespace DefaultNamespace::Tab

namespace DefaultNamespace {

using Data::GameEvent;

// ---- TabsView ----

void TabsView::Init() {
    // Cleared first, so a failed set-up leaves the list empty: loops over Tabs() then do nothing
    // and ReorderTabs returns early.
    tabs_.clear();
    std::vector<Tab::Tab*> found;
    for (const auto& child : Object().Children()) child->GetComponentsInChildren(found);
    if (found.size() < TAB_COUNT) {
        Engine::Log::Error(Object().Path() + ": needs three tabs, has " + std::to_string(found.size()));
        return;
    }
    // Types follow the order in which the tabs are found, the first getting TabType 0. Tabs beyond
    // the third are ignored.
    for (int i = 0; i < TAB_COUNT; ++i) {
        found[static_cast<size_t>(i)]->Init(static_cast<Data::TabType>(i));
        tabs_.push_back(found[static_cast<size_t>(i)]);
    }
}

void TabsView::InitPages(const IngredientPanelSetting& setting) {
    if (carousel_) carousel_->Init(setting);
}

void TabsView::UpdateImages(const std::vector<Data::IngredientPtr>& ingredients) {
    if (!carousel_) return;
    carousel_->DetachAll();
    carousel_->Init(ingredients);
}

void TabsView::SetTabHint(Data::TabType type, bool hint) {
    // Init gives each tab a different type, so the search can stop at the first match.
    for (Tab::Tab* tab : tabs_) {
        if (tab->TabType() == type) {
            tab->SetHintState(hint);
            return;
        }
    }
}

void TabsView::Unlock(Data::IngredientType type) {
    if (carousel_) carousel_->Unlock(type);
}

void TabsView::DisableSwipe() {
    if (carousel_) carousel_->DisableSwipe();
}

void TabsView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    carousel_ = &reader.Ref<IngredientCarouselView>(f, "_carousel");
}

// ---- TabsMediator ----

void TabsMediator::Inject(Core::Injector& in) {
    visualSettings_ = in.Get<::VisualSettings>();
    ingredientSettings_ = in.Get<Data::IngredientSettings>();
    userData_ = in.Get<Data::UserData>();
}

void TabsMediator::OnRegister() {
    // Must precede ReorderTabs, which moves siblings: types are assigned by hierarchy order here,
    // and tabs_ keeps that order afterwards.
    view->Init();
    view->InitPages(visualSettings_->IngredientPanelSetting());
    ReorderTabs(0);
    for (Tab::Tab* tab : view->Tabs()) Connect(tab->OnClick, this, &TabsMediator::OnTabClick);
    Listen<GameEvent::ShowHint>(this, &TabsMediator::OnShowHint);
    Listen<GameEvent::UpdateStates>(this, &TabsMediator::OnUpdateStates);
    Listen<GameEvent::IngredientBought>(this, &TabsMediator::OnIngredientBought);
    Listen<GameEvent::LevelComplete>(this, &TabsMediator::OnLevelComplete);
    Listen<GameEvent::BottomPanelShown>(this, &TabsMediator::OnBottomPanelShown);
}

bool TabsMediator::IsNextTabAvailable(size_t index) const {
    const auto& tabs = view->Tabs();
    // Adding to index instead of subtracting from size() avoids unsigned wrap-around on an empty
    // list. The last tab has no next one, so it gets false.
    if (index + 1 >= tabs.size()) return false;
    return visualSettings_->GetTabSettings(tabs[index + 1]->TabType()).Available();
}

// Locks are set only here; a click refreshes sprites and the carousel through UpdateTabsState but
// leaves locks alone.
void TabsMediator::OnUpdateStates() {
    for (Tab::Tab* tab : view->Tabs()) {
        const ::TabSettings& settings = visualSettings_->GetTabSettings(tab->TabType());
        tab->SetLockState(!settings.Available(), settings.Level());
    }
    UpdateTabsState();
}

void TabsMediator::UpdateTabsState() {
    const auto& tabs = view->Tabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        Tab::Tab* tab = tabs[i];
        const ::TabSettings& settings = visualSettings_->GetTabSettings(tab->TabType());
        // The right shadow depends on the neighbour: with tabs 0 and 1 available and 2 not, tab 0
        // asks for its shadow with true and tab 1 with false.
        tab->Init(settings.Available() ? settings.Normal() : settings.Disabled(),
                  settings.GetTabLeftShadowSprite(true),
                  settings.GetTabRightShadowSprite(IsNextTabAvailable(i)));
        // Only remembers the tab; the effect waits for OnBottomPanelShown. If several qualify, the
        // last in the row is kept.
        if (settings.Available() && !userData_->IsTabUnlocked(tab->TabType())) tabToUnlock_ = tab;
        if (tab->TabType() == currentTab_) {
            currentTabIndex_ = static_cast<int>(i);
            // Opening a tab uses up its hint marker.
            if (tab->Hint()) tab->SetHintState(false);
        }
    }
    view->UpdateImages(ingredientSettings_->GetIngredients(currentTab_));
}

void TabsMediator::OnTabClick(Data::TabType type, bool locked) {
    if (locked) return;
    dispatcher->Dispatch<GameEvent::Click>();
    currentTab_ = type;
    // Sets currentTabIndex_ for the new type, so it must run before ReorderTabs reads it.
    UpdateTabsState();
    ReorderTabs(currentTabIndex_);
    dispatcher->Dispatch<GameEvent::TabClick>(type);
}

// The current tab is drawn over its neighbours.
void TabsMediator::ReorderTabs(int index) {
    const auto& tabs = view->Tabs();
    if (tabs.size() < TabsView::TAB_COUNT) return;
    // Both tables are indexed by the current tab. For index 0, tab 2 goes to the back and tab 0 to
    // the front, so the three draw in the order 2, 1, 0; index 1 gives 0, 2, 1.
    static constexpr int BACK[TabsView::TAB_COUNT] = {2, 0, 0};
    static constexpr int FRONT[TabsView::TAB_COUNT] = {0, 1, 2};
    if (index < 0 || index >= TabsView::TAB_COUNT) return;
    tabs[static_cast<size_t>(BACK[index])]->Object().SetAsFirstSibling();
    tabs[static_cast<size_t>(FRONT[index])]->Object().SetAsLastSibling();
}

void TabsMediator::OnShowHint(const Data::HintConfig& hint) {
    // The current tab needs no marker, as its ingredients are already on show.
    if (hint.TabType() != currentTab_) view->SetTabHint(hint.TabType(), true);
}

void TabsMediator::OnBottomPanelShown() {
    // tabToUnlock_ is not reset after use, so the IsTabUnlocked check is what keeps the
    // celebration from repeating.
    if (!tabToUnlock_ || userData_->IsTabUnlocked(tabToUnlock_->TabType())) return;
    tabToUnlock_->Unlock();
    dispatcher->Dispatch<GameEvent::TabUnlock>();
    userData_->UnlockTab(tabToUnlock_->TabType());
    userData_->Save();
    dispatcher->Dispatch<GameEvent::InterstitialRequest>();
}

void TabsMediator::OnIngredientBought(Data::IngredientType type) {
    view->Unlock(type);
    dispatcher->Dispatch<GameEvent::InterstitialRequest>();
}

void TabsMediator::OnLevelComplete() {
    view->DisableSwipe();
}

}  // namespace DefaultNamespace
