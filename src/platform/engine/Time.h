#pragma once
#include <cstdint>

namespace Engine {

// The game simulates in steps of this many seconds whatever the display's rate: a frame drawn by
// the display runs as many steps as its real time holds (see Runtime::Frame).
inline constexpr double FIXED_STEP = 1.0 / 60.0;
// A drawn frame runs at most this many steps; real time beyond them is dropped, so a stall slows
// the game for a moment instead of making every later frame catch up.
inline constexpr int MAX_STEPS_PER_FRAME = 5;
// Timed waits end this much early at most, so a wait of whole steps is not lost to rounding.
inline constexpr double WAIT_TOLERANCE = 1e-4;

// Frame clock. Real time counts from start-up and ignores the time scale; game time and deltaTime
// follow it.
class TimeState {
  public:
    double RealtimeSinceStartup() const { return realtime_; }
    double GameTime() const { return gameTime_; }
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float SmoothDeltaTime() const { return smoothDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0.f ? 0.f : s; }
    std::int64_t FrameCount() const { return frameCount_; }

    // Starts a new frame that took `realDelta` seconds.
    void Advance(double realDelta) {
        if (realDelta < 0) realDelta = 0;
        realtime_ += realDelta;
        unscaledDeltaTime_ = static_cast<float>(realDelta);
        deltaTime_ = unscaledDeltaTime_ * timeScale_;
        gameTime_ += deltaTime_;
        smoothDeltaTime_ =
            frameCount_ == 0 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2f;
        ++frameCount_;
    }

  private:
    double realtime_ = 0.0;
    double gameTime_ = 0.0;
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    float smoothDeltaTime_ = 0.f;
    float timeScale_ = 1.f;
    std::int64_t frameCount_ = 0;
};

}  // namespace Engine
