#include "services/ServicesFeature.h"

#include "services/AnalyticsController.h"
#include "services/AttributionController.h"
#include "services/HapticManager.h"
#include "services/Logger.h"
#include "services/NotificationController.h"
#include "services/ReviewManager.h"
#include "services/VideoWindowView.h"

namespace DefaultNamespace {

void RegisterServices(Core::FeatureRegistry& features) {
    features.Component<Media::VideoPlayer>("VideoPlayer")
        .Component<AttributionController>("AttributionController")
        .Component<SocialSdkBootstrap>("SocialSdkBootstrap")
        .Component<Window::Video::VideoWindowView>("VideoWindowView");
    features.Service<IHapticManager, HapticManager>()
        .Service<IAnalyticsController, AnalyticsController>(&AnalyticsController::Init)
        .Service<INotificationController, NotificationController>(&NotificationController::Init)
        .Service<IReviewManager, ReviewManager>(&ReviewManager::Init)
        .Service<ILogger, Logger>();
    features.View<Window::Video::VideoWindowView, Window::Video::VideoWindowMediator>();
}

}  // namespace DefaultNamespace
