/*
 * Keeps one process-wide screen record and a counter that starts at 1. SetCurrent changes both: a
 * refused size returns before touching either, while an accepted one also moves the structure
 * epoch that makes rect transforms check their links again.
 */
#include "engine/ui/Screen.h"

#include <algorithm>
#include <string>

#include "engine/platform/Log.h"
#include "engine/ui/LayoutStamps.h"

namespace engine {
namespace {

Screen& CurrentScreen() {
    static Screen screen;
    return screen;
}

std::uint64_t& Generation() {
    static std::uint64_t generation = 1;
    return generation;
}

}  // namespace

Rect Screen::SafeArea() const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Negated so that a NaN size also falls back to the whole screen.
    if (!(safeArea.width > 0.0f && safeArea.height > 0.0f)) return {0.0f, 0.0f, w, h};
    const Vec2 lo{std::clamp(safeArea.x, 0.0f, w), std::clamp(safeArea.y, 0.0f, h)};
    const Vec2 hi{std::clamp(safeArea.xMax(), 0.0f, w), std::clamp(safeArea.yMax(), 0.0f, h)};
    // An area wholly outside collapses when clamped: x 1200, width 100 on a 1080-pixel screen
    // gives 1080 to 1080.
    if (hi.x <= lo.x || hi.y <= lo.y) return {0.0f, 0.0f, w, h};
    return Rect::MinMax(lo, hi);
}

Vec2 Screen::SafeAreaAnchorMin() const {
    const Rect r = SafeArea();
    // Needs a non-zero size, which SetCurrent ensures for the current screen.
    return {r.x / static_cast<float>(width), r.y / static_cast<float>(height)};
}

Vec2 Screen::SafeAreaAnchorMax() const {
    const Rect r = SafeArea();
    return {r.xMax() / static_cast<float>(width), r.yMax() / static_cast<float>(height)};
}

const Screen& Screen::Current() {
    return CurrentScreen();
}

void Screen::SetCurrent(const Screen& screen) {
    if (screen.width <= 0 || screen.height <= 0) {
        LogError("Screen: refused a size of " + std::to_string(screen.width) + " x " +
                 std::to_string(screen.height) + " pixels; keeping " +
                 std::to_string(CurrentScreen().width) + " x " +
                 std::to_string(CurrentScreen().height));
        return;
    }
    Screen& current = CurrentScreen();
    // Assigned in place, so references from Current() see the new values.
    current = screen;
    // Catches NaN as well as negatives.
    if (!(current.dpi >= 0.0f)) current.dpi = 0.0f;
    ++Generation();
    ui_detail::BumpStructure();  // every canvas lays out afresh
}

std::uint64_t Screen::generation() {
    return Generation();
}

}  // namespace engine
