#pragma once

#include <atomic>
#include <functional>

namespace sdk::firebase::detail {

// The stand-in's own threads: every asynchronous answer is given on one of them, as the
// outside service gives its answers on threads of its own.
using WorkerTask = std::function<void(const std::atomic<bool>& stop)>;

// Runs `task` on a new thread. `stop` turns true when the stand-in is reset or the process
// ends; a task then ends early and calls no completion.
void RunOnWorker(WorkerTask task);
// Blocks until no task runs, tasks started by tasks included. Not from a worker.
void WaitForWorkers();
// Sets `stop`, waits for every task, then clears it. Not from a worker.
void StopWorkers();
// Sleeps `seconds` of real time; false when `stop` turned true first.
bool SleepUnlessStopped(double seconds, const std::atomic<bool>& stop);

}  // namespace sdk::firebase::detail
