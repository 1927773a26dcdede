/*
 * Opens an SDL window, gives it a renderer and puts finished frames on the screen. Open fills in
 * the Window object step by step, so an early return destroys it and the destructor releases just
 * what was obtained. The renderer works either on the window's own surface or on a back buffer,
 * and both SyncSize and Present branch on which it is. They share presentAll_: SyncSize sets it
 * when it finds a surface, and Present clears it once a frame has been handed over.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

Error NoWindow(const std::string& reason) {
    return Error{"cannot open a window: " + reason +
                 " (is there a display?); run with --headless to play without one"};
}

bool IsInvisibleDriver(const char* name) {
    return SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0 ||
           SDL_strcasecmp(name, "evdev") == 0;
}

}  // namespace

// Starts from the member defaults, so each one doubles as the fallback passed to its setting. The
// sizes are not checked here; Open refuses zero and negative ones.
WindowOptions WindowOptions::FromSettings() {
    WindowOptions options;
    options.width = Settings::GetInt("display.window_width", options.width);
    options.height = Settings::GetInt("display.window_height", options.height);
    options.accelerated = Settings::GetBool("render.accelerated", options.accelerated);
    return options;
}

Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
    // Checked before any SDL call, so a bad size leaves no hint, subsystem or clipboard change
    // behind.
    if (options.width <= 0 || options.height <= 0) {
        return Error{"cannot open a window of " + std::to_string(options.width) + " x " +
                     std::to_string(options.height)};
    }
    // A headless renderer in the same process forces the dummy driver; a window wants the
    // real one (or whatever SDL_VIDEODRIVER names).
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // Without this the window surface is backed by a GL renderer even with no GPU, which
    // loads a software GL stack for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, options.accelerated ? "1" : "0");

    // Created before anything is acquired: from here on every return of an error runs the
    // destructor on the half-built window.
    std::unique_ptr<Window> window(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoWindow(SDL_GetError());
    // Set only after a successful start, because SDL counts subsystem starts and the destructor
    // must give back exactly one.
    window->videoStarted_ = true;
    // SDL falls back to drivers that show nothing when no display answers; a window nobody
    // can see is a failure unless SDL_VIDEODRIVER asked for exactly that.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // For example, the driver "dummy" passes when SDL_VIDEODRIVER is "dummy" too, and is refused
    // when the variable is unset. A null driver name skips the test.
    if (driver && IsInvisibleDriver(driver) &&
        !(requested && SDL_strcasecmp(requested, driver) == 0)) {
        return NoWindow(std::string("no display found (only SDL's '") + driver + "' driver)");
    }

    // With high density allowed, the surface may have more pixels than the window has units, so
    // the code below takes sizes from the surface and not from the options.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (window->window_ == nullptr) return NoWindow(SDL_GetError());
    if (options.resizable)
        SDL_SetWindowMinimumSize(window->window_, options.minWidth, options.minHeight);
    // The surface belongs to the window: SDL frees it, and may replace it after a resize, so the
    // pointer is fetched again wherever it is needed.
    SDL_Surface* screen = SDL_GetWindowSurface(window->window_);
    if (screen == nullptr) return NoWindow(SDL_GetError());

    // A back buffer is made at the surface's pixel size, so Present can copy rectangles without
    // scaling or shifting them.
    auto renderer = Renderer::CanDrawOn(screen)
                        ? Renderer::CreateOn(screen, options.renderer)
                        : Renderer::Create(screen->w, screen->h, options.renderer);
    if (!renderer) return Error{renderer.error()};
    window->renderer_ = std::move(renderer).value();
    // With a window the game copies to and pastes from the desktop's clipboard.
    Clipboard::UseBackend({[](const std::string& text) {
                               if (SDL_SetClipboardText(text.c_str()) != 0) {
                                   LogError(std::string("clipboard: ") + SDL_GetError());
                               }
                           },
                           [] {
                               // SDL returns allocated memory that the caller must release with
                               // SDL_free, so the text is copied first.
                               char* text = SDL_GetClipboardText();
                               std::string copy = text != nullptr ? text : "";
                               SDL_free(text);
                               return copy;
                           }});
    // Set after the last step that can fail, so a failed Open neither installs this backend nor
    // resets another one.
    window->clipboard_ = true;
    Log("window: " + std::to_string(screen->w) + " x " + std::to_string(screen->h) + " pixels, " +
        (options.accelerated ? "accelerated" : "software") + " surface" +
        (window->drawsDirectly() ? ", drawn directly" : ", through a back buffer"));
    return window;
}

// The order matters. The clipboard functions call SDL video, so they are detached first; the
// renderer may be drawing on the window's surface, so it goes before the window; the subsystem
// stops last.
Window::~Window() {
    if (clipboard_) Clipboard::UseBackend({});
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::SyncSize() {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) {
        LogError(std::string("window: no surface after a resize: ") + SDL_GetError());
        return false;
    }
    // The new surface does not hold the earlier frames, so the damage of one frame would not be
    // enough to fill it.
    presentAll_ = true;
    // Compared before Retarget or Resize, while the renderer still has its old size.
    const bool sameSize = screen->w == renderer_->width() && screen->h == renderer_->height();
    // SDL may hand out a new surface after a resize even at the same size.
    if (drawsDirectly() && screen != renderer_->surface()) {
        if (Renderer::CanDrawOn(screen)) {
            if (Status lent = renderer_->Retarget(screen); !lent) LogError(lent.error());
        } else if (Status own = renderer_->Resize(screen->w, screen->h); !own) {
            LogError(own.error());
        }
        return !sameSize;
    }
    // A back buffer, or a surface that is still the same one, needs no work at an unchanged size
    // beyond the full present requested above.
    if (sameSize) return false;
    if (Status resized = renderer_->Resize(screen->w, screen->h); !resized) {
        LogError(resized.error());
        return false;
    }
    return true;
}

void Window::Present() {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    // presentAll_ is left as it was, so a full present that was due stays due.
    if (screen == nullptr) return;
    if (drawsDirectly() && screen != renderer_->surface()) {
        // The surface was replaced before the resize was handled: what was drawn is gone, so
        // draw the whole frame on the new one.
        SyncSize();
        Engine::RequestFrame();
        return;
    }
    // A back buffer can differ from the surface until SyncSize runs. With 540 x 960 drawn and a
    // surface of 500 x 900, only 500 x 900 is shown.
    const PixelRect whole{0, 0, std::min(screen->w, renderer_->width()),
                          std::min(screen->h, renderer_->height())};
    std::vector<SDL_Rect> rects;
    if (presentAll_) {
        rects.push_back({whole.x, whole.y, whole.w, whole.h});
    } else {
        for (const PixelRect& r : renderer_->lastFrameDamage()) {
            const PixelRect shown = Intersect(r, whole);
            if (!shown.empty()) rects.push_back({shown.x, shown.y, shown.w, shown.h});
        }
    }
    if (rects.empty()) return;
    if (!drawsDirectly()) {
        SDL_Surface* source = renderer_->surface();
        // Plain copying: with blending on, the alpha of the new frame would mix it with the pixels
        // already on the surface.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        for (SDL_Rect r : rects) {
            // SDL writes the clipped rectangle back into the destination, so a copy is passed and
            // the list stays intact for the update below.
            SDL_Rect to = r;
            SDL_BlitSurface(source, &r, screen, &to);
        }
    }
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
        LogError(std::string("window: cannot show the frame: ") + SDL_GetError());
    }
    presentAll_ = false;
}

Vec2 Window::PixelScale() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window without a size would divide by zero; a scale of 1 is returned instead. Normally
    // 1080 pixels across 540 units give 2.
    if (w <= 0 || h <= 0) return {1.0f, 1.0f};
    return {static_cast<float>(renderer_->width()) / w,
            static_cast<float>(renderer_->height()) / h};
}

std::uint32_t Window::id() const {
    return SDL_GetWindowID(window_);
}

}  // namespace engine
