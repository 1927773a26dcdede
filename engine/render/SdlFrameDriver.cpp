#include "engine/render/SdlFrameDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/platform/Http.h"
#include "engine/render/DisplayConnection.h"
#include "engine/render/KeyMap.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// Transfers advance only when the run loop pumps them. Without a display connection to
// wait on beside their sockets, an idle wait with any in flight returns this often.
constexpr int kHttpSliceMs = 10;

}  // namespace

SdlFrameDriver::SdlFrameDriver(Window& window, ResizeCallback onResize)
    : window_(window),
      onResize_(std::move(onResize)),
      displayFd_(DisplayConnectionFd(window.sdlWindow())) {}

bool SdlFrameDriver::PumpEvents() {
    bool keepRunning = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (!Handle(event)) keepRunning = false;
    }
    return keepRunning;
}

bool SdlFrameDriver::Handle(const SDL_Event& event) {
    const auto mousePosition = [this](int x, int y) {
        const Vec2 scale = window_.PixelScale();
        return Vec2{x * scale.x, y * scale.y};
    };
    const auto fingerPosition = [this](float x, float y) {
        return Vec2{x * window_.pixelWidth(), y * window_.pixelHeight()};
    };
    const auto fingerId = [](SDL_FingerID id) {
        // Pointer 0 is the mouse; fingers follow.
        return 1 + static_cast<int>(static_cast<Uint64>(id) % 0x7ffffffe);
    };
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != window_.id()) return true;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (window_.SyncSize() && onResize_) {
                        onResize_(window_.pixelWidth(), window_.pixelHeight());
                    }
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    window_.PresentAll();
                    break;
                default:
                    break;
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; their synthesised mouse copies are dropped.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return true;
            }
            Input::QueuePointer({event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down
                                                                   : PointerEvent::Type::Up,
                                 mousePosition(event.button.x, event.button.y), 0});
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
            Input::QueuePointer(
                {PointerEvent::Type::Move, mousePosition(event.motion.x, event.motion.y), 0});
            return true;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
#if SDL_VERSION_ATLEAST(2, 0, 18)
            Vec2 delta{event.wheel.preciseX, event.wheel.preciseY};
#else
            Vec2 delta{static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)};
#endif
            // A "natural" scrolling setting flips the numbers; the engine's are not flipped.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = delta * -1.0f;
#if SDL_VERSION_ATLEAST(2, 26, 0)
            const Vec2 at = mousePosition(event.wheel.mouseX, event.wheel.mouseY);
#else
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const Vec2 at = mousePosition(x, y);
#endif
            Input::QueueWheel({delta, at});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const PointerEvent::Type type = event.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                                            : event.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                                         : PointerEvent::Type::Move;
            Input::QueuePointer({type, fingerPosition(event.tfinger.x, event.tfinger.y),
                                 fingerId(event.tfinger.fingerId)});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) return true;
            const KeyCode key = KeyFromSdl(event.key.keysym.sym);
            if (key != KeyCode::None) Input::QueueKey(key, event.type == SDL_KEYDOWN);
            return true;
        }
        default:
            return true;
    }
}

void SdlFrameDriver::WaitEvents(double seconds) {
    if (!(seconds > 0.0)) return;
    int ms = static_cast<int>(std::ceil(std::min(seconds, 3600.0) * 1000.0));
    if (Http::ActiveCount() > 0) {
        if (displayFd_ >= 0) {
            // One sleep on the transfers' sockets and the display together, woken by either
            // (or by curl's own timers). Input already read off the connection would not
            // wake it, so any that is queued ends the wait at once.
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
            (void)Http::Wait(ms, displayFd_);
            return;
        }
        ms = std::min(ms, kHttpSliceMs);
    }
    // Blocks in the video driver's event wait (no polling loop); returns early on input.
    SDL_WaitEventTimeout(nullptr, ms);
}

}  // namespace engine
