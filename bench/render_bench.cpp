// Software rendering costs on a 1080 x 1920 headless target: a board-like scene of 900
// labelled rounded cells (the game board's cell count times ten).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiRenderer.h"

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

// The same 900 cells as a UI tree (a canvas, a grid object, a rounded image and a label per
// cell), drawn the way the game draws a frame: the retained draw list brought up to date, then
// the renderer.
struct UiScene {
    World world;
    std::unique_ptr<Renderer> renderer = MakeRenderer();
    DrawList list;
    GameObject* board = nullptr;
    std::vector<Label*> labels;
    std::vector<Image*> cells;

    UiScene() {
        Screen::SetCurrent({kWidth, kHeight, 420.0f, {}});
        GameObject& canvas = ui::CreateCanvas(world, "Canvas", 0);
        board = &ui::CreateChild(canvas, "Board");
        ui::Place(*board, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {}, {0, kWidth});
        const float pitch = static_cast<float>(kWidth) / kGrid;
        for (int row = 0; row < kGrid; ++row) {
            for (int col = 0; col < kGrid; ++col) {
                GameObject& cell = ui::CreateChild(*board, "Cell");
                ui::Place(cell, {0, 1}, {0, 1}, {0, 1}, {col * pitch + 2, -(row * pitch + 2)},
                          {pitch - 4, pitch - 4});
                cells.push_back(&ui::AddImage(cell, kCellA, ShapeKind::RoundedRectangle, 6));
                GameObject& text = ui::CreateChild(cell, "Text");
                ui::Stretch(text);
                labels.push_back(
                    &ui::AddLabel(text, std::to_string((row * kGrid + col) % 99 + 1), 18, kInkA));
            }
        }
        Frame();
    }
    std::int64_t Frame() {
        UpdateDrawList(world, list, Color::Hex(0xF4F6FA));
        return renderer->Draw(list);
    }
};

void BM_UiUnchangedFrame(benchmark::State& state) {
    UiScene scene;
    for (auto _ : state) benchmark::DoNotOptimize(scene.Frame());
    state.counters["pixels"] = static_cast<double>(scene.renderer->lastFrameDrawnPixels());
}
BENCHMARK(BM_UiUnchangedFrame)->Unit(benchmark::kMicrosecond);

// One label's text changes, as the clock's does once a second.
void BM_UiOneLabelChanged(benchmark::State& state) {
    UiScene scene;
    Label& label = *scene.labels[465];
    bool flip = false;
    for (auto _ : state) {
        label.SetText(flip ? "12" : "21");
        flip = !flip;
        benchmark::DoNotOptimize(scene.Frame());
    }
    state.counters["pixels"] = static_cast<double>(scene.renderer->lastFrameDrawnPixels());
}
BENCHMARK(BM_UiOneLabelChanged)->Unit(benchmark::kMicrosecond);

// Every cell changes colour: every slot rewritten and the board repainted.
void BM_UiEveryCellRecoloured(benchmark::State& state) {
    UiScene scene;
    bool flip = false;
    for (auto _ : state) {
        for (Image* cell : scene.cells) cell->SetColor(flip ? kCellA : kCellB);
        flip = !flip;
        benchmark::DoNotOptimize(scene.Frame());
    }
    state.counters["pixels"] = static_cast<double>(scene.renderer->lastFrameDrawnPixels());
}
BENCHMARK(BM_UiEveryCellRecoloured)->Unit(benchmark::kMillisecond);

// The board slides by a pixel: every transform below it recomputed, every slot rewritten.
void BM_UiBoardMoved(benchmark::State& state) {
    UiScene scene;
    RectTransform& rt = *scene.board->GetComponent<RectTransform>();
    bool flip = false;
    for (auto _ : state) {
        rt.SetAnchoredPosition({flip ? 0.0f : 1.0f, 0.0f});
        flip = !flip;
        benchmark::DoNotOptimize(scene.Frame());
    }
    state.counters["pixels"] = static_cast<double>(scene.renderer->lastFrameDrawnPixels());
}
BENCHMARK(BM_UiBoardMoved)->Unit(benchmark::kMillisecond);

}  // namespace
