/*
 * Records on the shared RoutineStack how a coroutine stopped: what it waits for, or that it threw.
 * The scheduler reads that record to choose when to resume it.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    LogError("a routine ended with an exception: " + what);
    // Makes FinalAwaiter finish the whole stack, so an exception in a nested routine also ends the
    // routines awaiting it.
    if (stack) stack->failed = true;
}

void Routine::promise_type::WaitAwaiter::await_suspend(Handle h) noexcept {
    detail::RoutineStack& s = *h.promise().stack;
    s.current = h;
    s.wait = kind;
    s.frame = Time::frameCount();
    s.condition = std::move(condition);
    switch (kind) {
        case WaitKind::GameTime:
            s.deadline = Time::time() + seconds;
            break;
        case WaitKind::RealTime:
            s.deadline = Time::unscaledTime() + seconds;
            break;
        default:
            s.deadline = 0.0;
            break;
    }
}

}  // namespace engine
