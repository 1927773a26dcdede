#include "sdk/firebase/Workers.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace sdk::firebase::detail {
namespace {

struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
};

struct WorkerState {
    std::mutex mutex;
    std::condition_variable wake;  // for sleepers, on stop
    std::list<Worker> threads;
    std::atomic<bool> stop{false};
};

void StopAtExit() {
    StopWorkers();
}

// Never destroyed, and the threads are stopped by an exit handler registered when the first
// one starts: a worker finishing during exit never meets destroyed state of its own.
WorkerState& State() {
    static WorkerState* state = [] {
        auto* s = new WorkerState;
        std::atexit(StopAtExit);
        return s;
    }();
    return *state;
}

// Joins every thread, including those started meanwhile by the ones being joined.
void JoinAll(WorkerState& s) {
    for (;;) {
        std::list<Worker> taken;
        {
            std::lock_guard lock(s.mutex);
            taken.swap(s.threads);
        }
        if (taken.empty()) return;
        for (Worker& worker : taken) worker.thread.join();
    }
}

}  // namespace

void RunOnWorker(WorkerTask task) {
    WorkerState& s = State();
    std::lock_guard lock(s.mutex);
    // Finished threads are joined here, so a check retried all day keeps no more than a few.
    for (auto it = s.threads.begin(); it != s.threads.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = s.threads.erase(it);
        } else {
            ++it;
        }
    }
    Worker& worker = s.threads.emplace_back();
    worker.thread = std::thread([&s, finished = worker.finished, task = std::move(task)] {
        task(s.stop);
        finished->store(true);  // the last thing the thread does
    });
}

void WaitForWorkers() {
    JoinAll(State());
}

void StopWorkers() {
    WorkerState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
    }
    s.wake.notify_all();
    JoinAll(s);
    s.stop = false;
}

bool SleepUnlessStopped(double seconds, const std::atomic<bool>& stop) {
    if (stop) return false;
    if (!(seconds > 0.0)) return true;
    WorkerState& s = State();
    std::unique_lock lock(s.mutex);
    s.wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stop.load(); });
    return !stop;
}

}  // namespace sdk::firebase::detail
