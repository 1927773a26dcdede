/*
 * Overrides the screen's safe area and density from two settings. ApplySimulatedScreen edits a
 * copy of the current screen, checks each setting by itself and installs the copy only if at least
 * one was accepted, so a bad value in one does not block the other.
 */
#include "shell/SimulatedScreen.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Screen.h"

namespace shell {
namespace {

// Strips spaces and tabs only. The result is a view into the caller's text and must not outlive
// it.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// `out` may be written even when this returns false, as with "12px", where 12 is parsed before the
// leftover is noticed. Use it only on true.
bool ParseNumber(std::string_view text, float& out) {
    text = Trim(text);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars accepts "inf" and "nan" as floats, hence the finite check.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

engine::Result<engine::Rect> ParseSafeAreaText(std::string_view text) {
    float values[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == 3;
        // The first three parts must end at a comma and the fourth must not. "0,0,100" fails at
        // the third part for want of a comma, and "1,2,3,4,5" fails at the fourth because one is
        // left.
        if (last != (comma == std::string_view::npos)) {
            return engine::Error{
                "the safe area needs four numbers \"left,bottom,width,height\", got \"" +
                std::string(text) + "\""};
        }
        const std::string_view part = last ? text.substr(start) : text.substr(start, comma - start);
        if (!ParseNumber(part, values[i])) {
            return engine::Error{"the safe area has a side that is not a number: \"" +
                                 std::string(text) + "\""};
        }
        // After the last part `comma` is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        start = comma + 1;
    }
    // The origin may be zero but the size may not: "0,0,0,800" is refused for its width.
    if (values[0] < 0 || values[1] < 0 || values[2] <= 0 || values[3] <= 0) {
        return engine::Error{
            "the safe area needs a non-negative origin and a positive size, got \"" +
            std::string(text) + "\""};
    }
    return engine::Rect{values[0], values[1], values[2], values[3]};
}

void ApplySimulatedScreen() {
    engine::Screen screen = engine::Screen::Current();
    bool changed = false;

    const std::string area = engine::Settings::GetString("display.simulated_safe_area", "");
    if (!Trim(area).empty()) {
        const engine::Result<engine::Rect> rect = ParseSafeAreaText(area);
        if (!rect) {
            engine::LogError("display.simulated_safe_area: " + rect.error() +
                             "; keeping the screen's own safe area");
        } else {
            const engine::Rect r = *rect;
            // Only a warning: the rectangle is still used. On a screen 400 wide, left 10 with
            // width 400 ends at 410 and is reported.
            if (r.xMax() > static_cast<float>(screen.width) ||
                r.yMax() > static_cast<float>(screen.height)) {
                engine::LogError("display.simulated_safe_area: \"" + area + "\" reaches past the " +
                                 std::to_string(screen.width) + " x " +
                                 std::to_string(screen.height) +
                                 " screen; the part outside is ignored");
            }
            screen.safeArea = r;
            changed = true;
        }
    }

    const double dpi = engine::Settings::GetDouble("display.simulated_dpi", 0.0);
    // NaN fails this test but differs from 0, so it is logged below like a negative or infinite
    // value. Plain 0 passes silently as not set.
    if (dpi > 0.0 && std::isfinite(dpi)) {
        screen.dpi = static_cast<float>(dpi);
        changed = true;
    } else if (dpi != 0.0) {
        engine::LogError("display.simulated_dpi: refused " + std::to_string(dpi) +
                         "; keeping the screen's own density");
    }

    if (!changed) return;
    engine::Screen::SetCurrent(screen);
    // Read back from the installed screen, so the log shows the area in effect and not the raw
    // setting.
    const engine::Rect safe = engine::Screen::Current().SafeArea();
    engine::Log("Screen: simulating safe area " + std::to_string(static_cast<int>(safe.x)) + "," +
                std::to_string(static_cast<int>(safe.y)) + "," +
                std::to_string(static_cast<int>(safe.width)) + "," +
                std::to_string(static_cast<int>(safe.height)) + " and " +
                std::to_string(static_cast<int>(engine::Screen::Current().dpi)) + " dpi");
}

}  // namespace shell
