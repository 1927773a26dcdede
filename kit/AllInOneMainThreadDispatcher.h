#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace kit {

// Hands work from other threads (SDK callbacks) to the main thread. Producers append under
// the queue's lock; every live dispatcher drains the whole queue once a frame under the
// same lock. The lock is reentrant, so an action enqueued by a dispatched action runs in the
// same drain, while one enqueued by another thread during a drain waits for the next frame.
class AllInOneMainThreadDispatcher : public engine::Behaviour {
  public:
    // Appends an action that starts `routine` on this dispatcher.
    void Enqueue(engine::Routine routine);
    // Appends `action`, run on the main thread at the next drain.
    void Enqueue(std::function<void()> action);

    static bool Exists();
    // The registered dispatcher; nullptr, with an error line saying what to add, when none is.
    static AllInOneMainThreadDispatcher* Instance();

    // Queued actions not yet run (tests, diagnostics).
    static std::size_t PendingCount();

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static engine::Routine ActionWrapper(std::function<void()> action);

    static inline std::recursive_mutex _lock;
    static inline std::deque<std::function<void()>> _executionQueue;
    static inline AllInOneMainThreadDispatcher* _instance = nullptr;
};

}  // namespace kit
