#pragma once

namespace DefaultNamespace {

// Vibrations for the game's moments.
class IHapticManager {
  public:
    virtual ~IHapticManager() = default;
    // Starts listening for the level's events.
    virtual void Init() = 0;
    // Stops listening.
    virtual void Dispose() = 0;
};

}  // namespace DefaultNamespace
