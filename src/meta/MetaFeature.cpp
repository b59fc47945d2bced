#include "meta/MetaFeature.h"

#include "meta/DailyRewardService.h"
#include "meta/HudViews.h"

namespace DefaultNamespace {

void RegisterMeta(Core::FeatureRegistry& features) {
    features.Component<Coins::CoinsView>("CoinsView")
        .Component<SidePanel::SidePanelView>("SidePanelView")
        .Component<Panel::Bottom::BottomPanelView>("BottomPanelView")
        .Component<StartWindowView>("StartWindowView");
    features.Service<IDailyRewardService, DailyRewardService>();
    features.View<Coins::CoinsView, Coins::CoinsMediator>()
        .View<SidePanel::SidePanelView, SidePanel::SidePanelMediator>()
        .View<Panel::Bottom::BottomPanelView, Panel::Bottom::BottomPanelMediator>()
        .View<StartWindowView, StartWindowMediator>();
}

}  // namespace DefaultNamespace
