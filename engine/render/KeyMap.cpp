/*
 * Translates SDL key codes into engine keys without keeping state. Letters and digits are mapped
 * by their offset within a range, and the other keys go through a switch.
 */
#include "engine/render/KeyMap.h"

#include <SDL.h>

namespace engine {

KeyCode KeyFromSdl(std::int32_t sdlKey) {
    // Relies on the engine's letters being consecutive in alphabetical order, as SDL's are: SDLK_c
    // is 2 past SDLK_a and gives A + 2. The digits need the same.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sdlKey - SDLK_a));
    }
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (sdlKey - SDLK_0));
    }
    // Keypad digits share the codes of the top row. SDL places keypad 0 after 9, so it cannot join
    // this range and is handled in the switch.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (sdlKey - SDLK_KP_1));
    }
    switch (sdlKey) {
        case SDLK_KP_0:
            return KeyCode::Digit0;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        default:
            return KeyCode::None;
    }
}

}  // namespace engine
