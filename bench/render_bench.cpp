// Software rendering costs on a 1080 x 1920 headless target: a board-like scene of 900
// labelled rounded cells (the game board's cell count times ten).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace {

using namespace engine;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kGrid = 30;

DrawList Scene(Color cell, Color ink, int changedCell = -1, Color changed = {},
               Color background = Color::Hex(0xF4F6FA)) {
    DrawList list;
    list.AddShape({{0, 0, kWidth, kHeight}, background});
    const float pitch = static_cast<float>(kWidth) / kGrid;
    const float top = (kHeight - kWidth) * 0.5f;
    for (int row = 0; row < kGrid; ++row) {
        for (int col = 0; col < kGrid; ++col) {
            const int i = row * kGrid + col;
            const Rect r{col * pitch + 2, top + row * pitch + 2, pitch - 4, pitch - 4};
            list.AddShape({r, i == changedCell ? changed : cell, ShapeKind::RoundedRectangle, 6});
            TextCommand label;
            label.rect = r;
            label.text = std::to_string(i % 99 + 1);
            label.fontSize = 18;
            label.color = ink;
            list.AddText(label);
        }
    }
    return list;
}

std::unique_ptr<Renderer> MakeRenderer() {
    auto created = Renderer::CreateHeadless(kWidth, kHeight);
    if (!created) std::abort();
    return std::move(created).value();
}

const Color kCellA = Color::Hex(0xFFFFFF), kCellB = Color::Hex(0xDCE6FA);
const Color kInkA = Color::Hex(0x1F2A44), kInkB = Color::Hex(0x3B6FE0);

// Every command changes colour each iteration, so every frame repaints the whole target.
void BM_FullFrame900LabelledCells(benchmark::State& state) {
    auto renderer = MakeRenderer();
    const DrawList a = Scene(kCellA, kInkA);
    const DrawList b = Scene(kCellB, kInkB, -1, {}, Color::Hex(0xE8ECF4));
    renderer->Draw(a);
    renderer->Draw(b);  // labels and masks cached
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer->Draw(flip ? a : b));
        flip = !flip;
    }
    state.counters["pixels"] = static_cast<double>(renderer->lastFrameDrawnPixels());
}
BENCHMARK(BM_FullFrame900LabelledCells)->Unit(benchmark::kMillisecond);

void BM_NothingChanged(benchmark::State& state) {
    auto renderer = MakeRenderer();
    const DrawList a = Scene(kCellA, kInkA);
    renderer->Draw(a);
    for (auto _ : state) benchmark::DoNotOptimize(renderer->Draw(a));
    state.counters["pixels"] = static_cast<double>(renderer->lastFrameDrawnPixels());
}
BENCHMARK(BM_NothingChanged)->Unit(benchmark::kMicrosecond);

void BM_OneCellChanged(benchmark::State& state) {
    auto renderer = MakeRenderer();
    const DrawList a = Scene(kCellA, kInkA, 465, kCellA);
    const DrawList b = Scene(kCellA, kInkA, 465, kCellB);
    renderer->Draw(a);
    renderer->Draw(b);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer->Draw(flip ? a : b));
        flip = !flip;
    }
    state.counters["pixels"] = static_cast<double>(renderer->lastFrameDrawnPixels());
}
BENCHMARK(BM_OneCellChanged)->Unit(benchmark::kMicrosecond);

// A first frame: every label rendered by the font engine and every mask built.
void BM_ColdFirstFrame(benchmark::State& state) {
    const DrawList a = Scene(kCellA, kInkA);
    for (auto _ : state) {
        state.PauseTiming();
        auto renderer = MakeRenderer();
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer->Draw(a));
        state.PauseTiming();
        renderer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
