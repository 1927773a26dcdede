/*
 * Wraps a delayed task in a coroutine and picks the object that runs it: the host, or the helper
 * without one.
 */
#include "shell/Timer.h"

#include "engine/platform/Log.h"
#include "kit/Flows.h"

namespace shell {

void Timer::Schedule(engine::Behaviour* host, double delay, Task task) {
    behaviour_ = engine::MakeRef(host);
    if (host == nullptr) {
        engine::LogError("Timer: no host given; the task runs on the persistent helper");
        kit::Flows::StartFlow(DoTask(std::move(task), delay));
        return;
    }
    host->StartRoutine(DoTask(std::move(task), delay));
}

engine::Routine Timer::DoTask(Task task, double delay) {
    co_await engine::WaitSeconds{delay};
    // An empty std::function throws when called, so an empty task just ends the wait.
    if (task) task();
}

}  // namespace shell
