/*
 * Collects raw key, pointer and wheel events in queues and, once per frame, turns them into a
 * snapshot that game code reads. The Queue functions only append under the mutex; BeginFrame
 * replays the queued keys into held, down and up flags and swaps the other queues in. The getters
 * read that snapshot without locking, so they belong on the thread that runs BeginFrame and Reset.
 * Whatever they report stays the same until one of those two runs again, except the back-press
 * flags, which readers may set during the frame.
 */
#include "engine/input/Input.h"

#include <array>
#include <cmath>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// Counts on RightShift being the last enumerator (51, so 52 slots). A key added after it would
// index past the end of the three arrays.
constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::RightShift) + 1;

struct InputState {
    std::mutex mutex;  // the queues may be filled from the event thread
    std::vector<std::pair<KeyCode, bool>> queuedKeys;
    std::vector<PointerEvent> queuedPointers;
    std::vector<WheelEvent> queuedWheels;

    std::array<bool, kKeyCount> held{};
    std::array<bool, kKeyCount> down{};
    std::array<bool, kKeyCount> up{};
    std::vector<PointerEvent> pointers;
    std::vector<WheelEvent> wheels;
    Vec2 pointerPosition;
    bool backUsed = false;
    bool backClaimed = false;
};

InputState& State() {
    static InputState state;
    return state;
}

std::size_t Index(KeyCode key) {
    return static_cast<std::size_t>(key);
}

}  // namespace

void Input::QueueKey(KeyCode key, bool down) {
    // None never enters the state, so a lookup with the None that KeyFromName gives for an unknown
    // name reads as not pressed.
    if (key == KeyCode::None) return;
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.queuedKeys.emplace_back(key, down);
}

void Input::QueuePointer(PointerEvent event) {
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.queuedPointers.push_back(event);
}

void Input::QueueWheel(WheelEvent event) {
    // A NaN or infinity would spoil any scroll offset it was added to, so the whole event is
    // dropped.
    if (!std::isfinite(event.delta.x) || !std::isfinite(event.delta.y)) return;
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.queuedWheels.push_back(event);
}

// Held flags carry over from frame to frame, while down and up describe one frame only and are
// cleared before the replay. The keys are replayed in arrival order because each transition is
// judged against the held state left by the event before it.
void Input::BeginFrame() {
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.down.fill(false);
    s.up.fill(false);
    s.backUsed = false;
    s.backClaimed = false;
    for (auto [key, isDown] : s.queuedKeys) {
        const std::size_t i = Index(key);
        // A press and release within one frame still reads as a press this frame; the
        // release then shows in the same frame's GetKeyUp.
        if (isDown && !s.held[i]) s.down[i] = true;
        if (!isDown && s.held[i]) s.up[i] = true;
        if (!isDown && s.down[i]) s.up[i] = true;
        s.held[i] = isDown;
    }
    s.queuedKeys.clear();
    // The swap hands over the new events and gives the queue last frame's buffer, which is then
    // emptied and keeps its capacity.
    s.pointers.swap(s.queuedPointers);
    s.queuedPointers.clear();
    s.wheels.swap(s.queuedWheels);
    s.queuedWheels.clear();
    // Without events the last known position stands. With several pointers it follows whichever
    // reported last.
    if (!s.pointers.empty()) s.pointerPosition = s.pointers.back().position;
}

// Keys held at this moment are forgotten without an up transition, and their later release is
// ignored because held is already false.
void Input::Reset() {
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.queuedKeys.clear();
    s.queuedPointers.clear();
    s.queuedWheels.clear();
    s.wheels.clear();
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.pointers.clear();
    s.pointerPosition = {};
    s.backUsed = false;
    s.backClaimed = false;
}

// UseBack hides the press here only: GetKeyDown still reports Escape or Back for the rest of the
// frame.
bool Input::backPressed() {
    InputState& s = State();
    return !s.backUsed && (s.down[Index(KeyCode::Escape)] || s.down[Index(KeyCode::Back)]);
}

void Input::UseBack() {
    State().backUsed = true;
}

void Input::ClaimBack() {
    InputState& s = State();
    s.backUsed = true;
    s.backClaimed = true;
}

bool Input::backClaimed() {
    return State().backClaimed;
}

bool Input::GetKey(KeyCode key) {
    return State().held[Index(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return State().down[Index(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return State().up[Index(key)];
}
const std::vector<PointerEvent>& Input::pointerEvents() {
    return State().pointers;
}
const std::vector<WheelEvent>& Input::wheelEvents() {
    return State().wheels;
}
Vec2 Input::pointerPosition() {
    return State().pointerPosition;
}

// Matching is exact and lower-case, so "A" gives None. The arithmetic needs the digits and letters
// to stay contiguous in KeyCode: "7" becomes 12 + 7 = 19, which is Digit7.
KeyCode Input::KeyFromName(const std::string& name) {
    struct Named {
        const char* name;
        KeyCode key;
    };
    static const Named kNamed[] = {
        {"escape", KeyCode::Escape},
        {"back", KeyCode::Back},
        {"space", KeyCode::Space},
        {"enter", KeyCode::Enter},
        {"backspace", KeyCode::Backspace},
        {"delete", KeyCode::Delete},
        {"tab", KeyCode::Tab},
        {"up", KeyCode::Up},
        {"down", KeyCode::Down},
        {"left", KeyCode::Left},
        {"right", KeyCode::Right},
        {"ctrl", KeyCode::LeftControl},
        {"shift", KeyCode::LeftShift},
    };
    for (const Named& n : kNamed) {
        if (name == n.name) return n.key;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return static_cast<KeyCode>(Index(KeyCode::Digit0) + (name[0] - '0'));
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return static_cast<KeyCode>(Index(KeyCode::A) + (name[0] - 'a'));
    }
    return KeyCode::None;
}

}  // namespace engine
