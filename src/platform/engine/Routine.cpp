#include "platform/engine/Routine.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Engine {

void WaitRealSeconds::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = {RoutineWait::Kind::RealSeconds, p.runner->Time().RealtimeSinceStartup() + seconds, {}};
}

void WaitGameSeconds::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = {RoutineWait::Kind::GameSeconds, p.runner->Time().GameTime() + seconds, {}};
}

RoutineRunner::~RoutineRunner() {
    StopEverything();
}

Routine::Handle RoutineRunner::Leaf(Routine::Handle root) {
    auto h = root;
    while (h.promise().child && !h.promise().child.done()) h = h.promise().child;
    return h;
}

void RoutineRunner::DestroyChain(Routine::Handle root) {
    // Children are owned by the awaiting frame, so destroying the root frees the whole chain.
    if (root) root.destroy();
}

bool RoutineRunner::Ready(Routine::Handle leaf) const {
    const auto& w = leaf.promise().wait;
    switch (w.kind) {
        case RoutineWait::Kind::NextFrame:
            return static_cast<double>(time_.FrameCount()) > w.until;
        case RoutineWait::Kind::RealSeconds:
            return time_.RealtimeSinceStartup() >= w.until - WAIT_TOLERANCE;
        case RoutineWait::Kind::GameSeconds:
            return time_.GameTime() >= w.until - WAIT_TOLERANCE;
        case RoutineWait::Kind::Until:
            return !w.condition || w.condition();
        case RoutineWait::Kind::Child:
            return !leaf.promise().child || leaf.promise().child.done();
    }
    return false;
}

RoutineHandle RoutineRunner::Start(Routine routine, const void* owner) {
    if (!routine.Valid()) return {};
    auto task = std::make_unique<Task>();
    task->id = nextId_++;
    task->owner = owner;
    task->root = routine.Release();
    task->root.promise().runner = this;
    // A fresh routine runs at once, up to its first wait.
    task->root.promise().wait = {RoutineWait::Kind::Until, 0.0, {}};
    Task* raw = task.get();
    tasks_.push_back(std::move(task));
    Advance(*raw);
    return RoutineHandle{raw->id};
}

void RoutineRunner::Advance(Task& task) {
    if (task.stopped || !task.root || task.root.done()) return;
    task.running = true;
    while (!task.stopped) {
        auto leaf = Leaf(task.root);
        // A wait's condition is the routine's own code: its failure ends the routine, not the frame.
        bool ready = false;
        try {
            ready = Ready(leaf);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine failed: ") + e.what());
            task.stopped = true;
        } catch (...) {
            Log::Error("Routine failed");
            task.stopped = true;
        }
        if (!ready || task.stopped) break;
        // A parent whose child has ended frees the child's frame as it resumes: drop the link first,
        // so the next Leaf() never looks into the freed frame.
        if (leaf.promise().wait.kind == RoutineWait::Kind::Child) leaf.promise().child = {};
        // Stamp NextFrame waits with the frame they were set in.
        leaf.resume();
        if (task.stopped) break;
        auto& p = leaf.promise();
        if (!leaf.done()) {
            if (p.wait.kind == RoutineWait::Kind::NextFrame)
                p.wait.until = static_cast<double>(time_.FrameCount());
            if (p.wait.kind == RoutineWait::Kind::Child) continue;  // the child starts at once
            break;
        }
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                Log::Error(std::string("Routine failed: ") + e.what());
            } catch (...) {
                Log::Error("Routine failed");
            }
            task.stopped = true;
            break;
        }
        if (leaf == task.root) break;  // finished
        // A child ended: its parent goes on in the same frame.
    }
    task.running = false;
    if (task.stopped || task.root.done()) {
        DestroyChain(task.root);
        task.root = {};
        task.stopped = true;
    }
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& t : tasks_) {
        if (t->id != handle.id || t->stopped) continue;
        t->stopped = true;
        if (!t->running) {
            DestroyChain(t->root);
            t->root = {};
        }
        return;
    }
}

void RoutineRunner::StopAll(const void* owner) {
    for (auto& t : tasks_)
        if (t->owner == owner && !t->stopped) Stop(RoutineHandle{t->id});
}

void RoutineRunner::StopEverything() {
    for (auto& t : tasks_)
        if (!t->stopped) Stop(RoutineHandle{t->id});
    std::erase_if(tasks_, [](auto& t) { return !t->running; });
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    for (auto& t : tasks_)
        if (t->id == handle.id) return !t->stopped;
    return false;
}

size_t RoutineRunner::Count() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->stopped; }));
}

void RoutineRunner::Tick() {
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n && i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (!t.stopped && !t.running) Advance(t);
    }
    std::erase_if(tasks_, [](auto& t) { return t->stopped && !t->running; });
}

}  // namespace Engine
