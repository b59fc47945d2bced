#pragma once

namespace DefaultNamespace {

// Reports level progression and coin spending to the analytics service.
class IAnalyticsController {
  public:
    virtual ~IAnalyticsController() = default;
};

}  // namespace DefaultNamespace
