/*
 * Builds the renderer for a window or for headless use, publishes its size and density as the
 * current Screen, and lends its text measurer to all labels. Once attached, the engine calls back
 * each frame, first for input and then to draw. Screen and the label measurer are global, so the
 * Display set up last decides both.
 */
#include "app/Display.h"

#include "app/Icon.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StartupTrace.h"
#include "engine/render/RgbaImage.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderer.h"

namespace app {
namespace {
constexpr int kWindowIconSize = 128;
}

// UseScreen reaches the renderer through renderer(), so renderer_ has to be set before it is
// called.
engine::Result<std::unique_ptr<Display>> Display::CreateHeadless(int width, int height, float dpi) {
    auto renderer = engine::Renderer::CreateHeadless(width, height);
    if (!renderer) return engine::Error{renderer.error()};
    std::unique_ptr<Display> display(new Display());
    display->renderer_ = std::move(renderer).value();
    display->UseScreen(width, height, dpi);
    return display;
}

engine::Result<std::unique_ptr<Display>> Display::OpenWindow(int width, int height) {
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    auto window = engine::Window::Open(options);
    if (!window) return engine::Error{window.error()};
    std::unique_ptr<Display> display(new Display());
    display->window_ = std::move(window).value();
    // Large enough for a task switcher on a dense screen; the system scales it down.
    engine::SetWindowIcon(*display->window_, DrawIcon(kWindowIconSize));
    // Density is counted from a base of 160 dpi, so a pixel scale of 2 gives 320.
    const engine::Vec2 scale = display->window_->PixelScale();
    display->UseScreen(display->window_->pixelWidth(), display->window_->pixelHeight(),
                       160.0f * scale.x);
    return display;
}

Display::~Display() {
    // The labels hold a bare pointer into this renderer, which dies with the members after this
    // body. It is cleared only if it is still ours, so a measurer set by another Display stays.
    if (engine::Label::textMeasurer() == &renderer().textMeasurer()) {
        engine::Label::SetTextMeasurer(nullptr);
    }
}

engine::Renderer& Display::renderer() {
    return window_ != nullptr ? window_->renderer() : *renderer_;
}

// Starts from a copy of the current Screen so that fields not set here keep their values.
void Display::UseScreen(int width, int height, float dpi) {
    engine::Screen screen = engine::Screen::Current();
    screen.width = width;
    screen.height = height;
    screen.dpi = dpi;
    engine::Screen::SetCurrent(screen);
    renderer().SetClearColor(background);
    engine::Label::SetTextMeasurer(&renderer().textMeasurer());
}

void Display::Resized(int width, int height) {
    UseScreen(width, height, engine::Screen::Current().dpi);
}

// The hooks keep this Display and the engine's world by reference, so both must outlive the last
// frame stepped.
void Display::Attach(engine::Engine& engine) {
    engine::World& world = engine.world();
    engine.SetInputPump([&world] { engine::EventSystem::Process(world); });
    engine.SetRenderer([this, &world] { Render(world); });
}

void Display::Render(const engine::World& world) {
    engine::UpdateDrawList(world, list_, background);
    renderer().Draw(list_);
    // The stored state is committed by the time the frame that shows it is seen: the commit
    // of this frame's moves ran beside the drawing.
    engine::Prefs::Flush();
    if (window_ == nullptr) return;
    window_->Present();
    if (!presented_) {
        presented_ = true;
        engine::startup::Mark("first frame presented");
    }
}

}  // namespace app
