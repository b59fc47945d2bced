#pragma once

namespace DefaultNamespace {

// Schedules the reminder notifications.
class INotificationController {
  public:
    virtual ~INotificationController() = default;
};

}  // namespace DefaultNamespace
