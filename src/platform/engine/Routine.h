#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/shim/Coroutine.h"

namespace Engine {

class RoutineRunner;

// What a suspended routine is waiting for.
struct RoutineWait {
    enum class Kind { NextFrame, RealSeconds, GameSeconds, Until, Child };
    Kind kind = Kind::NextFrame;
    double until = 0.0;               // real or game time at which the wait ends
    std::function<bool()> condition;  // for Until
};

// A routine: a C++20 coroutine advanced by the engine once per frame.
//   co_await NextFrame{};  co_await WaitRealSeconds{s};  co_await WaitGameSeconds{s};
//   Engine::WaitUntil until{[&]{ return ...; }}; co_await until;
//   co_await SomeRoutine(...);  (runs it to its end)
// Keep a WaitUntil in a named local: g++ 12 destroys a braced temporary holding a std::function
// twice when it is awaited directly.
class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        RoutineRunner* runner = nullptr;
        std::coroutine_handle<promise_type> child;   // routine this one awaits
        std::coroutine_handle<promise_type> parent;  // routine awaiting this one
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // co_await on a routine runs it as a child until it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        void await_suspend(std::coroutine_handle<P> parent) noexcept {
            parent.promise().wait.kind = RoutineWait::Kind::Child;
            parent.promise().child = child;
            child.promise().parent = std::coroutine_handle<promise_type>::from_address(parent.address());
            child.promise().runner = parent.promise().runner;
            child.promise().wait = {RoutineWait::Kind::Until, 0.0, {}};
        }
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{handle_}; }
    // The awaiting routine owns the child frame through this object until it resumes.

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {RoutineWait::Kind::NextFrame, 0.0, {}};
    }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

struct WaitGameSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {RoutineWait::Kind::Until, 0.0, std::move(condition)};
    }
    void await_resume() const noexcept {}
};

// Handle of a started routine; 0 means none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class TimeState;

// Advances started routines once per frame. Starting a routine runs it at once up to its first wait.
// Stopping takes effect immediately: a stopped routine never runs again, also when it is stopped
// by code that the routine itself is running.
class RoutineRunner {
  public:
    explicit RoutineRunner(const TimeState& time) : time_(time) {}
    ~RoutineRunner();

    RoutineHandle Start(Routine routine, const void* owner = nullptr);
    void Stop(RoutineHandle handle);
    void StopAll(const void* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    // One frame: every routine whose wait is over runs up to its next wait.
    void Tick();

    const TimeState& Time() const { return time_; }

  private:
    struct Task {
        std::uint64_t id;
        const void* owner;
        Routine::Handle root;
        bool stopped = false;
        bool running = false;
    };
    bool Ready(Routine::Handle leaf) const;
    void Advance(Task& task);
    static Routine::Handle Leaf(Routine::Handle root);
    static void DestroyChain(Routine::Handle root);

    const TimeState& time_;
    std::vector<std::unique_ptr<Task>> tasks_;
    std::uint64_t nextId_ = 1;
};

}  // namespace Engine
