#include "kit/AllInOneMainThreadDispatcher.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace kit {

void AllInOneMainThreadDispatcher::Enqueue(engine::Routine routine) {
    // std::function needs a copyable callable; the routine itself runs once.
    auto held = std::make_shared<engine::Routine>(std::move(routine));
    engine::Ref<AllInOneMainThreadDispatcher> self = engine::MakeRef(this);
    std::lock_guard lock(_lock);
    _executionQueue.push_back([self, held] {
        if (AllInOneMainThreadDispatcher* dispatcher = self.get()) {
            dispatcher->StartRoutine(std::move(*held));
        } else {
            engine::LogError(
                "AllInOneMainThreadDispatcher: the dispatcher that queued a routine "
                "is gone; the routine is dropped");
        }
    });
}

void AllInOneMainThreadDispatcher::Enqueue(std::function<void()> action) {
    Enqueue(ActionWrapper(std::move(action)));
}

engine::Routine AllInOneMainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame{};
}

bool AllInOneMainThreadDispatcher::Exists() {
    return _instance != nullptr;
}

AllInOneMainThreadDispatcher* AllInOneMainThreadDispatcher::Instance() {
    if (_instance == nullptr) {
        engine::LogError(
            "AllInOneMainThreadDispatcher is missing: add an "
            "AllInOneMainThreadDispatcher component to an object in the scene");
    }
    return _instance;
}

std::size_t AllInOneMainThreadDispatcher::PendingCount() {
    std::lock_guard lock(_lock);
    return _executionQueue.size();
}

void AllInOneMainThreadDispatcher::Awake() {
    if (_instance == nullptr) {
        _instance = this;
        gameObject().world().DontDestroyOnLoad(gameObject());
    }
}

void AllInOneMainThreadDispatcher::Update() {
    // Each action starts a routine, which logs and ends on its own failure, so one bad
    // action never holds up the ones behind it.
    std::lock_guard lock(_lock);
    while (!_executionQueue.empty()) {
        std::function<void()> action = std::move(_executionQueue.front());
        _executionQueue.pop_front();
        action();
    }
}

// Only the registered dispatcher gives up the registration: a second one going away must not
// leave the live one unreachable.
void AllInOneMainThreadDispatcher::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

}  // namespace kit
