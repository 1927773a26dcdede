// The game's sounds: synthesis of each clip, and one-shots played by a source.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

namespace {

using engine::Synth;

// One synthesis of a sound's samples (the game makes each once, the largest on a worker).
void BM_Synth(benchmark::State& state, Synth::Sound sound) {
    for (auto _ : state) benchmark::DoNotOptimize(Synth::Samples(sound));
}

// One audio callback of 1024 frames with N voices: the music loop and N - 1 effects.
void BM_MixCallback(benchmark::State& state) {
    engine::Mixer mixer(engine::AudioClip::kDefaultSampleRate);
    const auto loop = Synth::CalmMusicLoop();
    mixer.Play(loop, 1.0f, true);
    for (int i = 1; i < state.range(0); ++i) mixer.Play(Synth::ErrorBuzz(), 0.5f, true);
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_MixCallback)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Synth, CalmMusicLoop, Synth::Sound::CalmMusicLoop)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synth, WinJingle, Synth::Sound::WinJingle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Synth, ErrorBuzz, Synth::Sound::ErrorBuzz)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Synth, NoteOn, Synth::Sound::NoteOn)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Synth, NoteOff, Synth::Sound::NoteOff)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Synth, Click, Synth::Sound::Click)->Unit(benchmark::kMicrosecond);
