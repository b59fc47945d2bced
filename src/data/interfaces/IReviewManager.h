#pragma once

namespace DefaultNamespace {

// Sends the player to the store page to rate the app.
class IReviewManager {
  public:
    virtual ~IReviewManager() = default;
};

}  // namespace DefaultNamespace
