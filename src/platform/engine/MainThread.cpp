/*
 * Passes closures from posting threads to the draining thread through a deque guarded by a mutex.
 */
#include "platform/engine/MainThread.h"

#include <exception>
#include <string>

#include "platform/engine/Log.h"

namespace Engine {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the shared queue at once and lets handlers run unlocked, so a handler
        // may call Post without deadlock.
        batch.swap(work_);
    }
    int ran = 0;
    for (auto& w : batch) {
        // A failing handler must not take the frame loop down with it.
        try {
            w();
        } catch (const std::exception& e) {
            Log::Error(std::string("Main-thread handler failed: ") + e.what());
        }
        // A handler that threw a std::exception counts as run too.
        ++ran;
    }
    return ran;
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return work_.empty();
}

}  // namespace Engine
