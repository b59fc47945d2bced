#pragma once

namespace DefaultNamespace {

// Reports level progression and coin spending to the analytics service.
class IAnalyticsController {
  public:
    virtual ~IAnalyticsController() = default;
};

// Schedules the reminder notifications.
class INotificationController {
  public:
    virtual ~INotificationController() = default;
};

// Sends the player to the store page to rate the app.
class IReviewManager {
  public:
    virtual ~IReviewManager() = default;
};

}  // namespace DefaultNamespace
