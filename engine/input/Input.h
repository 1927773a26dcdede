#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Geometry.h"

namespace engine {

// Keys the game reads. The back key is Escape on the desktop and the back button on phones.
enum class KeyCode {
    None,
    Escape,
    Back,
    Space,
    Enter,
    Backspace,
    Delete,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    LeftControl,
    RightControl,
    LeftShift,
    RightShift,
};

// A pointer (mouse or one finger) in screen pixels, origin top-left.
struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type = Type::Down;
    Vec2 position;  // pixels, top-left origin
    int pointerId = 0;
};

// A turn of the mouse wheel (or a two-finger swipe on a touchpad) over a point of the screen.
struct WheelEvent {
    Vec2 delta;     // notches; y > 0 away from the user, x > 0 to the right
    Vec2 position;  // pixels, top-left origin
};

// The platform side (the window's event pump, or the headless driver) queues raw events;
// Engine::Step hands them over at the start of a frame, after which behaviours read the key
// states of that frame and the UI has dispatched the pointer events.
class Input {
  public:
    // --- platform side -------------------------------------------------------------------
    static void QueueKey(KeyCode key, bool down);
    static void QueuePointer(PointerEvent event);
    static void QueueWheel(WheelEvent event);
    // Starts a frame: this frame's key transitions and pointer events become current.
    static void BeginFrame();
    static void Reset();

    // --- game side -----------------------------------------------------------------------
    static bool GetKey(KeyCode key);      // held
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame
    // The back key went down this frame and nothing has taken it yet.
    static bool backPressed();
    // Takes this frame's back press: later readers of backPressed() see none, so the press
    // that closes a dialog or a panel does nothing else.
    static void UseBack();
    // Takes the press for an overlay drawn above the app's own dialogs (a platform dialog, an
    // ad): as UseBack, and the dialogs, which otherwise all close on one press, leave it too.
    static void ClaimBack();
    static bool backClaimed();
    // This frame's pointer events, in the order they happened.
    static const std::vector<PointerEvent>& pointerEvents();
    // This frame's wheel turns, in the order they happened.
    static const std::vector<WheelEvent>& wheelEvents();
    static Vec2 pointerPosition();

    // "escape", "space", "5", "a", "ctrl+z" ...; None for an unknown name.
    static KeyCode KeyFromName(const std::string& name);
};

}  // namespace engine
