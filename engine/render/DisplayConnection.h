#pragma once

struct SDL_Window;

namespace engine {

// The descriptor of the connection to the window's display server (X11): readable when the
// display has input for the window, so a wait on other sockets can wake on it too. -1 for
// drivers without one we can wait on. Its own file: the X11 headers' macros (Status, None)
// would clash with the engine's names.
int DisplayConnectionFd(SDL_Window* window);

}  // namespace engine
