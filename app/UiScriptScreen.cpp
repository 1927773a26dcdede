/*
 * Plays script input through the engine's real input queue and answers questions about what is on
 * the screen. Pointer and key actions queue events and then step the engine, so the UI has handled
 * them when the call returns. Named objects go through VisiblePart, which yields either the part
 * that can be seen or the reason there is none; tapping and visibility checks both rest on it. The
 * pressed state and last position carry over between calls, so a press, its moves and its release
 * form one gesture.
 */
#include "app/UiScriptScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace app {
namespace {
constexpr double kReferenceWidth = 1080.0;
constexpr double kReferenceHeight = 1920.0;
}  // namespace

// Each axis is scaled on its own: on a screen 720 pixels wide, x = 540 becomes 360. Screen is read
// on every call, so a changed size counts from the next event.
engine::Vec2 UiScriptScreen::ToPixels(double x, double y) const {
    const engine::Screen& screen = engine::Screen::Current();
    return {static_cast<float>(x / kReferenceWidth * screen.width),
            static_cast<float>(y / kReferenceHeight * screen.height)};
}

void UiScriptScreen::Pointer(int type, engine::Vec2 pixels) {
    engine::Input::QueuePointer({static_cast<engine::PointerEvent::Type>(type), pixels, 0});
    // Kept for PointerUp, which has no coordinates of its own and releases where the pointer last
    // was.
    last_ = pixels;
    // One frame per event lets the UI handle each before the next is queued, so a down and an up
    // never share a frame.
    engine_.StepFrames(1);
}

engine::Status UiScriptScreen::PointerDown(double x, double y) {
    if (pressed_) return engine::Error{"press while already pressed; release first"};
    pressed_ = true;
    Pointer(static_cast<int>(engine::PointerEvent::Type::Down), ToPixels(x, y));
    return {};
}

engine::Status UiScriptScreen::PointerMove(double x, double y) {
    if (!pressed_) return engine::Error{"move without a press"};
    Pointer(static_cast<int>(engine::PointerEvent::Type::Move), ToPixels(x, y));
    return {};
}

engine::Status UiScriptScreen::PointerUp() {
    if (!pressed_) return engine::Error{"release without a press"};
    pressed_ = false;
    Pointer(static_cast<int>(engine::PointerEvent::Type::Up), last_);
    return {};
}

// Seen means: active, not faded out completely by its canvas groups, and some of its rect
// on the screen and inside the masks above it (a row scrolled out of its list is not seen).
// Colours of its own images do not count; a script names objects, not pixels.
engine::Result<engine::Rect> UiScriptScreen::VisiblePart(const std::string& name) const {
    const engine::World& world = engine_.world();
    const engine::GameObject* object = world.Find(name);
    if (object == nullptr) {
        // The second search only picks the message, telling an object that is switched off from
        // one that does not exist.
        if (world.Find(name, /*includeInactive=*/true) != nullptr) {
            return engine::Error{"'" + name + "' is inactive"};
        }
        return engine::Error{"no active object named '" + name + "'"};
    }
    const engine::RectTransform* rt = object->GetComponent<engine::RectTransform>();
    if (rt == nullptr) return engine::Error{"'" + name + "' is not a UI object"};
    // Written as a negated comparison so that a NaN alpha counts as not visible; the size tests
    // below do the same for rects.
    if (!(engine::EffectiveAlpha(*object) > 0.0f)) {
        return engine::Error{"'" + name + "' is fully transparent"};
    }
    engine::Rect rect = rt->screenRect();
    if (engine::Rect masked; engine::MaskedScreenRect(*rt, masked)) {
        rect = engine::Intersection(rect, masked);
        if (!(rect.width > 0.0f && rect.height > 0.0f)) {
            return engine::Error{"'" + name + "' is clipped out of view by a mask"};
        }
    }
    const engine::Screen& screen = engine::Screen::Current();
    // Cuts the rect to the screen: one from y = 1800 to 2000 on a screen 1920 high keeps 1800 to
    // 1920, so a tap lands at 1860. One that only touches the edge has no area left and counts as
    // off screen.
    const float left = std::max(rect.x, 0.0f);
    const float top = std::max(rect.y, 0.0f);
    const float right = std::min(rect.xMax(), static_cast<float>(screen.width));
    const float bottom = std::min(rect.yMax(), static_cast<float>(screen.height));
    if (!(right > left && bottom > top)) return engine::Error{"'" + name + "' is off screen"};
    return engine::Rect::MinMax({left, top}, {right, bottom});
}

engine::Status UiScriptScreen::CheckVisible(const std::string& name) {
    engine::Result<engine::Rect> part = VisiblePart(name);
    if (!part) return engine::Error{part.error()};
    return {};
}

engine::Status UiScriptScreen::TapObject(const std::string& name) {
    engine::Result<engine::Rect> part = VisiblePart(name);
    if (!part) {
        // Depends on the wording of VisiblePart's message for a missing object. That one is passed
        // on unchanged, while the others gain the ending, as in "'Play' is inactive, so it cannot
        // be tapped".
        if (part.error().starts_with("no active object")) return engine::Error{part.error()};
        return engine::Error{part.error() + ", so it cannot be tapped"};
    }
    // Taken once before the press, so both events hit the same point even if the object moves or
    // disappears in the frame between them.
    const engine::Vec2 centre = part->center();
    pressed_ = true;
    Pointer(static_cast<int>(engine::PointerEvent::Type::Down), centre);
    pressed_ = false;
    Pointer(static_cast<int>(engine::PointerEvent::Type::Up), centre);
    return {};
}

engine::Status UiScriptScreen::Key(const std::string& key) {
    const ScriptKey parsed = ParseScriptKey(key);
    const engine::KeyCode code = parsed.key;
    // Checked before anything is queued, so an unknown name leaves no modifier held down.
    if (code == engine::KeyCode::None) return engine::Error{"unknown key '" + key + "'"};
    // Modifiers go down before the key and come up after it, so they are held at both of its
    // events. The frame between press and release lets the game see the key down.
    if (parsed.control) engine::Input::QueueKey(engine::KeyCode::LeftControl, true);
    if (parsed.shift) engine::Input::QueueKey(engine::KeyCode::LeftShift, true);
    engine::Input::QueueKey(code, true);
    engine_.StepFrames(1);
    engine::Input::QueueKey(code, false);
    if (parsed.shift) engine::Input::QueueKey(engine::KeyCode::LeftShift, false);
    if (parsed.control) engine::Input::QueueKey(engine::KeyCode::LeftControl, false);
    engine_.StepFrames(1);
    return {};
}

engine::Status UiScriptScreen::Screenshot(const std::filesystem::path& file) {
    // Commands run between frames, so the current state is drawn first; otherwise the picture
    // could show an older one.
    display_.Render(engine_.world());
    if (file.has_parent_path()) {
        std::error_code ec;
        // The error code keeps a failure here from throwing; the caller gets the status of the
        // Screenshot call below.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    return display_.renderer().Screenshot(file);
}

// Only the object has to be active: text that is faded, masked or off screen is still returned, so
// a script that cares needs expect-visible as well.
engine::Result<std::string> UiScriptScreen::TextOf(const std::string& name) {
    engine::GameObject* object = engine_.world().Find(name);
    if (object == nullptr) return engine::Error{"no active object named '" + name + "'"};
    const engine::Label* label = object->GetComponentInChildren<engine::Label>();
    if (label == nullptr) return engine::Error{"'" + name + "' shows no text"};
    return label->text();
}

}  // namespace app
