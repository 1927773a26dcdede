#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

// What a suspended routine waits for. Only the awaitables below can be awaited.
struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
    double seconds;  // game time: stops while the time scale is 0
};
struct WaitRealSeconds {
    double seconds;  // unscaled real time
};
struct WaitUntil {
    std::function<bool()> condition;  // tested once a frame, from the next frame on
};
// Like WaitUntil, but no reason to run frames: the condition is tested in each frame that
// runs for another reason, and after each one the run loop asks it before sleeping. For a
// condition only a frame's own work can make true, such as an HTTP transfer that finishes
// in the frame's pump (the loop wakes on the transfer's sockets), so an idle game waiting
// for a slow server sleeps.
struct WaitIdleUntil {
    std::function<bool()> condition;
};

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, IdleUntil, EndOfFrame };

namespace detail {
// The state shared by a routine and the routines it awaits: which frame to resume next
// and what the innermost one waits for.
struct RoutineStack {
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    double deadline = 0.0;
    std::function<bool()> condition;
    std::int64_t frame = 0;  // the frame in which the wait began
    bool finished = false;
    bool failed = false;
};
}  // namespace detail

// A routine that waits across frames: a move-only C++20 coroutine. Start one on a host
// with Behaviour::StartRoutine; it ends when it returns, or when its host is disabled or
// destroyed. A routine may co_await another Routine, which then runs as part of it.
class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    struct NestedAwaiter;
    NestedAwaiter operator co_await() &&;

  private:
    friend class Routines;
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

template <class>
inline constexpr bool kNotAwaitable = false;

struct Routine::promise_type {
    detail::RoutineStack* stack = nullptr;
    std::coroutine_handle<> parent;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept {
            promise_type& p = self.promise();
            if (p.parent && !p.stack->failed) {
                p.stack->current = p.parent;
                return p.parent;
            }
            p.stack->finished = true;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // A plain wait: record it on the stack and hand control back to the scheduler.
    struct WaitAwaiter {
        WaitKind kind;
        double seconds = 0.0;
        std::function<bool()> condition;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    WaitAwaiter await_transform(NextFrame) { return {WaitKind::NextFrame, 0.0, {}}; }
    WaitAwaiter await_transform(EndOfFrame) { return {WaitKind::EndOfFrame, 0.0, {}}; }
    WaitAwaiter await_transform(WaitSeconds w) { return {WaitKind::GameTime, w.seconds, {}}; }
    WaitAwaiter await_transform(WaitRealSeconds w) { return {WaitKind::RealTime, w.seconds, {}}; }
    WaitAwaiter await_transform(WaitUntil w) {
        return {WaitKind::Until, 0.0, std::move(w.condition)};
    }
    WaitAwaiter await_transform(WaitIdleUntil w) {
        return {WaitKind::IdleUntil, 0.0, std::move(w.condition)};
    }
    NestedAwaiter await_transform(Routine&& nested);

    template <class T>
    void await_transform(T&&) {
        static_assert(kNotAwaitable<T>,
                      "a Routine can co_await only NextFrame, EndOfFrame, WaitSeconds, "
                      "WaitRealSeconds, WaitUntil, WaitIdleUntil or another Routine");
    }
};

// Runs a nested routine inside the awaiting one: it shares the caller's stack, so its
// waits are the caller's waits, and the caller resumes when it returns.
struct Routine::NestedAwaiter {
    Routine nested;
    bool await_ready() const noexcept { return nested.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept {
        promise_type& p = nested.handle_.promise();
        p.stack = caller.promise().stack;
        p.parent = caller;
        p.stack->current = nested.handle_;
        return nested.handle_;
    }
    void await_resume() const noexcept {}
};

inline Routine::NestedAwaiter Routine::operator co_await() && {
    return {std::move(*this)};
}
inline Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& nested) {
    return {std::move(nested)};
}

// Identifies a started routine, for StopRoutine. A handle outlives its routine safely.
struct RoutineHandle {
    std::uint64_t id = 0;
    bool valid() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
