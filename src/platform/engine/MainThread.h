#pragma once
#include <deque>
#include <functional>
#include <mutex>

namespace Engine {

// Work handed to the main thread by other threads (HTTP results, SDK callbacks). The engine drains
// it at the start of every frame, so handlers run between frames on the main thread.
class MainThreadQueue {
  public:
    // Any thread.
    void Post(std::function<void()> work);
    // Main thread: runs the work posted so far, oldest first; work posted meanwhile waits for the
    // next drain. Returns how many ran.
    int Drain();
    bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

}  // namespace Engine
