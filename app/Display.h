#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Result.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawList.h"

namespace engine {
class Window;
}

namespace app {

// The screen side of the binary: the renderer (a headless target or a window's own surface),
// the screen facts canvases lay out for, and what a frame draws. The engine calls it through
// its input and render hooks.
class Display {
  public:
    static engine::Result<std::unique_ptr<Display>> CreateHeadless(int width, int height,
                                                                   float dpi);
    static engine::Result<std::unique_ptr<Display>> OpenWindow(int width, int height);
    ~Display();

    // Routes the frame's pointer events to the UI and draws at the end of each frame.
    void Attach(engine::Engine& engine);
    engine::Renderer& renderer();
    engine::Window* window() { return window_.get(); }
    // The window's new pixel size: the canvases lay out for it from the next frame.
    void Resized(int width, int height);
    // Draws the current state now (scripts take screenshots between frames).
    void Render(const engine::World& world);

    engine::Color background{0.96f, 0.95f, 0.92f, 1.0f};

  private:
    Display() = default;
    void UseScreen(int width, int height, float dpi);

    std::unique_ptr<engine::Window> window_;      // owns its renderer
    std::unique_ptr<engine::Renderer> renderer_;  // headless only
    engine::DrawList list_;
    bool presented_ = false;
};

}  // namespace app
