#pragma once

#include <cstdint>

#include "engine/input/Input.h"

namespace engine {

// The engine key for an SDL key code (SDL_Keycode); None for keys the game does not read.
KeyCode KeyFromSdl(std::int32_t sdlKey);

}  // namespace engine
