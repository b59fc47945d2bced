#pragma once
#include <array>
#include <chrono>
#include <cstdint>

namespace Engine {

// What the current frame spent its main-thread time on, by kind of work: milliseconds and how many
// pieces of it ran. The loop starts a frame's record and reads it when the frame is done (the
// browser build hands it to the page with the frame's time). Each thread has its own; the main
// thread's is the frame's.
class FrameWork {
  public:
    enum Part : int {
        Events,      // input and window events
        Steps,       // the fixed steps of the game, counted (the parts below up to Save run inside them)
        SceneLoad,   // a scene built and started (a level start)
        Decode,      // a picture's file decoded ahead on the main thread (no worker)
        LateDecode,  // a picture's file decoded where it is first used (not ahead)
        Save,        // a commit of the saved state
        Draw,        // the scene drawn
        Upload,      // a picture's pixels sent to the renderer
        Text,        // a text rendered into a texture
        Present,     // the drawn picture shown
        PART_COUNT
    };
    static const char* Name(Part part);

    static FrameWork& Current();
    // Starts the record of a new frame.
    void Begin() {
        const std::uint64_t number = number_ + 1;
        *this = FrameWork();
        number_ = number;
        begun_ = std::chrono::steady_clock::now();
    }
    // Frames begun so far, and the milliseconds since this one began (0 before any).
    std::uint64_t Number() const { return number_; }
    double SinceBegin() const {
        if (number_ == 0) return 0.0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun_).count();
    }
    void Add(Part part, double milliseconds, int count = 1) {
        ms_[part] += milliseconds;
        count_[part] += count;
    }
    double Milliseconds(Part part) const { return ms_[part]; }
    int Count(Part part) const { return count_[part]; }

    // Adds the time from its making to its end to `part`.
    class Timer {
      public:
        explicit Timer(Part part) : part_(part), start_(std::chrono::steady_clock::now()) {}
        ~Timer() {
            Current().Add(
                part_,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

      private:
        Part part_;
        std::chrono::steady_clock::time_point start_;
    };

  private:
    std::array<double, PART_COUNT> ms_{};
    std::array<int, PART_COUNT> count_{};
    std::uint64_t number_ = 0;
    std::chrono::steady_clock::time_point begun_{};
};

}  // namespace Engine
