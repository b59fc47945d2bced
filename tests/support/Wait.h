#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/MainThread.h"
#include "platform/engine/Runtime.h"

namespace TestSupport {

// Runs frames (or drains the main-thread queue) until `done` holds or `seconds` of wall-clock
// time have passed, so answers from other threads arrive the way the game receives them. The
// bound only guards against a hang; no test depends on how fast an answer comes.
inline bool RunFramesUntil(Engine::Runtime& runtime, const std::function<bool()>& done,
                           double seconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runtime.Tick(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline bool DrainUntil(Engine::MainThreadQueue& queue, const std::function<bool()>& done,
                       double seconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        queue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace TestSupport
