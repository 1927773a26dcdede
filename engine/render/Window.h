#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/Result.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Geometry.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Ninefold";
    int width = 540;  // window units; the pixel size may be larger on a high-density screen
    int height = 960;
    bool resizable = true;
    // The smallest a player can make it: every control stays big enough to hit.
    int minWidth = 360;
    int minHeight = 360;
    // The window surface through SDL's software path (no GL driver loaded) unless the
    // "render.accelerated" setting asks for the accelerated one.
    bool accelerated = false;
    RendererOptions renderer;

    // Size and acceleration from the settings ("display.window_width", "display.window_height",
    // "render.accelerated").
    static WindowOptions FromSettings();
};

// A portrait SDL window whose renderer draws straight into the window's surface (no second
// copy of the pixels); Present shows only the rectangles the last Draw repainted. A window
// surface of another pixel layout gets a back buffer that Present copies from.
class Window {
  public:
    // Fails with a message suggesting --headless when there is no display.
    static Result<std::unique_ptr<Window>> Open(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Renderer& renderer() { return *renderer_; }
    // Shows the last frame's damage; everything after an expose or a resize.
    void Present();
    void PresentAll() { presentAll_ = true; }
    // Re-reads the window's pixel size after a resize and resizes the renderer; true when
    // the size changed.
    bool SyncSize();

    int pixelWidth() const { return renderer_->width(); }
    int pixelHeight() const { return renderer_->height(); }
    // Pixels per window unit on each axis (mouse positions come in window units).
    Vec2 PixelScale() const;
    std::uint32_t id() const;
    SDL_Window* sdlWindow() { return window_; }
    // Whether the renderer draws into the window's own surface.
    bool drawsDirectly() const { return !renderer_->ownsSurface(); }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool presentAll_ = true;
    bool videoStarted_ = false;
    bool clipboard_ = false;  // the system clipboard is behind engine::Clipboard
};

}  // namespace engine
