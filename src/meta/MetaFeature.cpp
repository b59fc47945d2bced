/*
 * Tells the feature registry about the meta screens in three steps: component types under string
 * names, the daily reward service behind its interface, and views paired with their mediators.
 * Every view paired here is also in the component list, so a new window needs an entry in both.
 * Component types without a pair, such as the wheel and its sectors, are driven by the window they
 * belong to or by its mediator.
 */
#include "meta/MetaFeature.h"

#include "meta/DailyRewardService.h"
#include "meta/HudViews.h"
#include "meta/RouletteViews.h"
#include "meta/SettingsViews.h"
#include "meta/ShopViews.h"
#include "meta/StoreViews.h"

namespace DefaultNamespace {

void RegisterMeta(Core::FeatureRegistry& features) {
    // Each name is the class name without its namespace, so two classes that differ only by
    // namespace would ask for the same name.
    features.Component<Coins::CoinsView>("CoinsView")
        .Component<SidePanel::SidePanelView>("SidePanelView")
        .Component<Panel::Bottom::BottomPanelView>("BottomPanelView")
        .Component<StartWindowView>("StartWindowView")
        .Component<Sector>("Sector")
        .Component<Reward>("Reward")
        .Component<Roulette>("Roulette")
        .Component<RouletteWindowView>("RouletteWindowView")
        .Component<RouletteButtonView>("RouletteButtonView")
        .Component<Window::Store::StoreItem>("StoreItem")
        .Component<Window::Store::StorePage>("StorePage")
        .Component<Window::Store::StoreWindowView>("StoreWindowView")
        .Component<BackgroundView>("BackgroundView")
        .Component<Window::Shop::RVShopItem>("RVShopItem")
        .Component<Window::Shop::ShopWindowView>("ShopWindowView")
        .Component<Toggle>("Toggle")
        .Component<SettingsWindowView>("SettingsWindowView")
        .Component<SettingButtonView>("SettingButtonView");
    features.Service<IDailyRewardService, DailyRewardService>();
    // A view left out here would have no mediator to connect its signals to game events.
    features.View<Coins::CoinsView, Coins::CoinsMediator>()
        .View<SidePanel::SidePanelView, SidePanel::SidePanelMediator>()
        .View<Panel::Bottom::BottomPanelView, Panel::Bottom::BottomPanelMediator>()
        .View<StartWindowView, StartWindowMediator>()
        .View<BackgroundView, BackgroundMediator>()
        .View<SettingButtonView, SettingButtonMediator>()
        .View<SettingsWindowView, SettingsWindowMediator>()
        .View<Window::Shop::ShopWindowView, Window::Shop::ShopWindowMediator>()
        .View<Window::Store::StoreWindowView, Window::Store::StoreWindowMediator>()
        .View<RouletteWindowView, RouletteWindowMediator>()
        .View<RouletteButtonView, RouletteButtonMediator>();
}

}  // namespace DefaultNamespace
