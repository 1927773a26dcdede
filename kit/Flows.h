#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "kit/SingletonMono.h"

namespace kit {

// Routines and delayed actions run on a hidden host that outlives scene changes, for code
// that has no screen object of its own.
class Flows {
  public:
    // Runs `action` once on the next frame.
    static void ActionDelayed(std::function<void()> action);
    // Runs `action` once after `delay` seconds of game time; 0 means the next frame.
    static void ActionDelayed(std::function<void()> action, double delay);
    static engine::RoutineHandle StartFlow(engine::Routine routine);
    static void StopFlow(engine::RoutineHandle routine);
    static HelperMono* Helper();
    static void CheckHelperMono();
    static engine::Routine Waiting(std::function<void()> action, double delay);

    // A routine that knows whether it runs, started and stopped at will. Each Start runs a
    // fresh routine from the factory.
    class FlowExtended {
      public:
        FlowExtended(std::function<engine::Routine()> routine, bool isRun);
        ~FlowExtended();
        FlowExtended(const FlowExtended&) = delete;
        FlowExtended& operator=(const FlowExtended&) = delete;

        void Start();
        void Stop();
        bool isRunning() const { return *_isRunning; }

      private:
        static engine::Routine Wrapper(std::shared_ptr<bool> running, engine::Routine inner);

        std::shared_ptr<bool> _isRunning = std::make_shared<bool>(false);
        std::function<engine::Routine()> _enumerator;
        engine::RoutineHandle handle_;
    };

  private:
    static inline engine::Ref<HelperMono> helper_;
};

}  // namespace kit
