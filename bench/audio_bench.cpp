// The game's sounds: synthesis of each clip, and one-shots played by a source.
#include <benchmark/benchmark.h>

#include "engine/audio/Synth.h"

namespace {

using engine::Synth;

// Wall time until the samples exist (the music loop makes them on a worker thread).
template <engine::AudioClipPtr (*Make)()>
void BM_Synth(benchmark::State& state) {
    for (auto _ : state) {
        const engine::AudioClipPtr clip = Make();
        benchmark::DoNotOptimize(clip->samples().data());
    }
}

}  // namespace

BENCHMARK(BM_Synth<Synth::CalmMusicLoop>)
    ->Name("BM_SynthCalmMusicLoop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Synth<Synth::WinJingle>)->Name("BM_SynthWinJingle")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Synth<Synth::ErrorBuzz>)->Name("BM_SynthErrorBuzz")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Synth<Synth::NoteOn>)->Name("BM_SynthNoteOn")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Synth<Synth::NoteOff>)->Name("BM_SynthNoteOff")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Synth<Synth::Click>)->Name("BM_SynthClick")->Unit(benchmark::kMicrosecond);
