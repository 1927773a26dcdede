// The cost of one engine frame step with many routines alive.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace {

class Host : public engine::Behaviour {};

engine::Routine WaitLong() {
    for (;;) co_await engine::WaitSeconds{3600.0};
}

engine::Routine EveryFrame() {
    for (;;) co_await engine::NextFrame{};
}

engine::Routine PollFalse() {
    co_await engine::WaitUntil{[] { return false; }};
}

template <engine::Routine (*Make)()>
void BM_FrameStep(benchmark::State& state) {
    engine::Engine engine;
    Host& host = engine.world().Create("host").AddComponent<Host>();
    for (int64_t i = 0; i < state.range(0); ++i) host.StartRoutine(Make());
    engine.StepFrames(2);
    for (auto _ : state) engine.StepFrames(1);
    state.counters["routines"] = static_cast<double>(engine.routines().Count());
}

// Behaviours with no Update or LateUpdate of their own (rect transforms, images, labels are
// most of a UI): the update lists leave them out.
void BM_FrameStepWithoutUpdates(benchmark::State& state) {
    engine::Engine engine;
    for (int64_t i = 0; i < state.range(0); ++i) {
        engine.world().Create("object").AddComponent<Host>();
    }
    engine.StepFrames(2);
    for (auto _ : state) engine.StepFrames(1);
}

void BM_EmptyFrameStep(benchmark::State& state) {
    engine::Engine engine;
    for (auto _ : state) engine.StepFrames(1);
}

}  // namespace

BENCHMARK(BM_EmptyFrameStep);
BENCHMARK(BM_FrameStepWithoutUpdates)->Arg(10000);
// Waiting on time: the heap holds them, a frame looks only at its top.
BENCHMARK(BM_FrameStep<WaitLong>)->Arg(10000);
// Waiting one frame: every routine resumes every frame.
BENCHMARK(BM_FrameStep<EveryFrame>)->Arg(10000);
// Polling a condition: every predicate is called every frame.
BENCHMARK(BM_FrameStep<PollFalse>)->Arg(10000);
