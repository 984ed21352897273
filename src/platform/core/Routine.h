// Timed routines as C++20 coroutines. A routine is a member function returning `Routine`; it
// waits with `co_await wait(seconds)` (scaled game time), `waitRealtime`, `nextFrame()`,
// `endOfFrame()` or `waitUntil(predicate)`. `Component::startRoutine` runs the body at once up
// to its first wait; the engine resumes it at the frame's routine step (end-of-frame waits at
// the end-of-frame step). A routine belongs to its component: destroying the component or
// deactivating its object destroys the coroutine frame, so RAII members of the frame are
// released and the body never runs again. Don't write capturing lambdas as coroutines and
// don't hold reference parameters across a wait.
//
// A predicate is named before the wait:
//     auto loaded = [op] { return op->isDone; };
//     co_await waitUntil(loaded);
// `co_await waitUntil([op] { ... })` does not compile: GCC 12 destroys the captures of a lambda
// written inside the co_await expression a second time when the routine is destroyed while it
// waits there, so waitUntil takes only a named predicate.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace brix {

class Component;
struct Time;
class RoutineScheduler;

enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, Until, Routine };

// Names one started routine; stays valid (reads as not running) after it ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double wake = 0.0;
        int64_t frame = 0;
        uint64_t waitFor = 0;
        std::function<bool()> until;
        RoutineScheduler* scheduler = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Game logic raises no exceptions; one escaping a routine is a defect.
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    uint64_t routine = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
} // namespace detail

// Resumes once `seconds` of scaled game time have passed (never sooner than the next frame).
inline detail::WaitAwaiter wait(double seconds) {
    return {WaitKind::Seconds, seconds, 0, {}};
}
// The same in unscaled time: runs on while the game is paused with a time scale of 0.
inline detail::WaitAwaiter waitRealtime(double seconds) {
    return {WaitKind::Realtime, seconds, 0, {}};
}
inline detail::WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0.0, 0, {}};
}
inline detail::WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame, 0.0, 0, {}};
}
template <class F>
concept RoutinePredicate = std::is_invocable_r_v<bool, F&>;

// Goes on at once when the predicate already holds, else at the first routine step where it does.
// The routine keeps a copy of the predicate while it waits.
template <RoutinePredicate F> detail::WaitAwaiter waitUntil(F& pred) {
    return {WaitKind::Until, 0.0, 0, std::function<bool()>(pred)};
}
// A temporary predicate is refused: name it before the wait (see the top of this file).
template <class F> detail::WaitAwaiter waitUntil(F&& pred) = delete;

// Waits for another routine to end.
inline detail::WaitAwaiter waitFor(RoutineHandle other) {
    return {WaitKind::Routine, 0.0, other.id, {}};
}

// The engine's list of running routines.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Routine r, Component* owner);
    void resumeDue();
    void resumeEndOfFrame();
    void stop(RoutineHandle h);
    void stopOwned(Component* owner);
    bool isRunning(RoutineHandle h) const;
    size_t count() const { return live_; }
    const Time& time() const { return time_; }

private:
    struct Entry {
        Routine::Handle h;
        Component* owner = nullptr;
        uint64_t id = 0;
        bool running = false, killed = false;
    };
    void step(size_t i);
    void kill(size_t i);
    void finish(size_t i);
    void compact();
    bool due(const Entry& e) const;

    const Time& time_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    size_t live_ = 0;
    int depth_ = 0; // > 0 while a resume loop walks the entries
    bool dirty_ = false;
};

} // namespace brix
