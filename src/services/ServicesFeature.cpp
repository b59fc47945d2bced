/*
 * Declares to the feature registry which class implements each service interface, which components
 * exist under which names, and which mediator drives each view. It is one chained expression that
 * only records these pairings.
 */
#include "services/ServicesFeature.h"

#include "services/AdsView.h"
#include "services/AnalyticsController.h"
#include "services/AttributionController.h"
#include "services/HapticManager.h"
#include "services/NotificationController.h"
#include "services/RVController.h"
#include "services/ReviewManager.h"
#include "services/SoundSource.h"
#include "services/VideoWindowView.h"

namespace DefaultNamespace {

void RegisterServices(Core::FeatureRegistry& features) {
    // HapticManager is the one service registered without an Init pointer; its Init overrides a
    // method of its interface, while the others name theirs here. A view with a mediator needs two
    // entries, Component for its name and View for the pairing.
    features.Service<IHapticManager, HapticManager>()
        .Service<RV::IRVController, RV::RVController>(&RV::RVController::Init)
        .Service<IAnalyticsController, AnalyticsController>(&AnalyticsController::Init)
        .Service<INotificationController, NotificationController>(&NotificationController::Init)
        .Service<IReviewManager, ReviewManager>(&ReviewManager::Init)
        .Component<Ads::AdsView>("AdsView")
        .View<Ads::AdsView, Ads::AdsMediator>()
        .Component<Sounds::SoundSource>("SoundSource")
        .View<Sounds::SoundSource, Sounds::SoundMediator>()
        .Component<Media::VideoPlayer>("VideoPlayer")
        .Component<AttributionController>("AttributionController")
        .Component<SocialSdkBootstrap>("SocialSdkBootstrap")
        .Component<Window::Video::VideoWindowView>("VideoWindowView")
        .View<Window::Video::VideoWindowView, Window::Video::VideoWindowMediator>();
}

}  // namespace DefaultNamespace
