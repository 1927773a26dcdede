#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace shell {

// Delayed tasks on a host object: the task dies with its host, so a dialog or toast that is
// gone by the time the delay ends is never touched.
class Timer {
  public:
    using Task = std::function<void()>;

    // Runs `task` once after `delay` seconds of game time (0: the next frame) on `host`.
    // Without a host the task runs on the kit's persistent helper instead (with a log line).
    static void Schedule(engine::Behaviour* host, double delay, Task task);
    static engine::Routine DoTask(Task task, double delay);

    // The host of the most recent Schedule; empty once that host is gone.
    static engine::Behaviour* behaviour() { return behaviour_.get(); }

  private:
    static inline engine::Ref<engine::Behaviour> behaviour_;
};

}  // namespace shell
