/*
 * Runs routines and delayed calls on one shared host object, found or created on first need and
 * remembered in a static reference. ActionDelayed wraps its callback in Waiting and hands it to
 * StartFlow, which passes it to that host. FlowExtended goes the same way, but puts a Wrapper
 * around the routine so that a shared flag tells whether it runs.
 */
#include "kit/Flows.h"

#include "engine/platform/Log.h"

namespace kit {

void Flows::ActionDelayed(std::function<void()> action) {
    ActionDelayed(std::move(action), 0.0);
}

void Flows::ActionDelayed(std::function<void()> action, double delay) {
    StartFlow(Waiting(std::move(action), delay));
}

engine::RoutineHandle Flows::StartFlow(engine::Routine routine) {
    HelperMono* helper = Helper();
    if (helper == nullptr) {
        engine::LogError("Flows: no task host exists in this frame; the routine is dropped");
        return {};
    }
    return helper->StartRoutine(std::move(routine));
}

void Flows::StopFlow(engine::RoutineHandle routine) {
    // Reads the reference directly instead of through Helper(), so that stopping never creates a
    // host.
    if (HelperMono* helper = helper_.get()) helper->StopRoutine(routine);
}

HelperMono* Flows::Helper() {
    CheckHelperMono();
    return helper_.get();
}

void Flows::CheckHelperMono() {
    if (helper_) return;
    HelperMono* helper = SingletonMono<HelperMono>::instance();
    if (helper == nullptr) {
        // Only when the last host died in this very frame; the new one registers itself.
        engine::GameObject& object = engine::World::Current().Create("MonoHelper");
        helper = &object.AddComponent<HelperMono>();
    }
    helper_ = engine::MakeRef(helper);
}

// The callback is a by-value parameter because it must live in the coroutine frame until the wait
// is over, when ActionDelayed has already returned.
engine::Routine Flows::Waiting(std::function<void()> action, double delay) {
    if (delay != 0.0) {
        co_await engine::WaitSeconds{delay};
    } else {
        co_await engine::NextFrame{};
    }
    action();
}

Flows::FlowExtended::FlowExtended(std::function<engine::Routine()> routine, bool isRun)
    : _enumerator(std::move(routine)) {
    if (isRun) Start();
}

Flows::FlowExtended::~FlowExtended() {
    if (*_isRunning) StopFlow(handle_);
}

void Flows::FlowExtended::Start() {
    if (*_isRunning) {
        engine::Log("Flow is running now! Can't start!");
        return;
    }
    handle_ = StartFlow(Wrapper(_isRunning, _enumerator()));
}

void Flows::FlowExtended::Stop() {
    if (!*_isRunning) {
        engine::Log("Flow is not running! Can't stop!");
        return;
    }
    // A stopped wrapper does not reach its closing line, so the flag is cleared here.
    StopFlow(handle_);
    *_isRunning = false;
    engine::Log("Flow stopped!");
}

// Holds the flag by shared pointer: the wrapper may outlive a stopped FlowExtended's frame.
engine::Routine Flows::FlowExtended::Wrapper(std::shared_ptr<bool> running, engine::Routine inner) {
    *running = true;
    co_await std::move(inner);
    *running = false;
}

}  // namespace kit
