#pragma once

#include <functional>

#include "engine/core/Engine.h"

union SDL_Event;

namespace engine {

class Window;

// The window's side of the run loop: SDL events become engine input, a resize resizes the
// renderer and tells the UI, and idle waits sleep in SDL until an event arrives.
class SdlFrameDriver : public FrameDriver {
  public:
    using ResizeCallback = std::function<void(int widthPixels, int heightPixels)>;

    explicit SdlFrameDriver(Window& window, ResizeCallback onResize = {});

    bool PumpEvents() override;
    void WaitEvents(double seconds) override;

    // One event; false when it asks to quit. Public so tests can feed synthetic events.
    bool Handle(const SDL_Event& event);

  private:
    Window& window_;
    ResizeCallback onResize_;
    int displayFd_ = -1;  // the display connection, when the wait can watch it
};

}  // namespace engine
