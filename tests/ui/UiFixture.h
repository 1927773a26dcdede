/*
 * Prepares an engine and a screen for UI tests, with short ways to build canvases and rects and to
 * compare the results. A test makes a canvas, hangs rect transforms under it with Ui or Panel, and
 * checks places with SameRect or Near. The current screen is held outside the fixture, so it is
 * set before a test and replaced by a default one afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace ui_test {

// Corners as written in the worked examples: left, bottom, right, top.
struct Box {
    // Two corners, not a corner and a size: {10, 20, 110, 70} is 100 wide and 50 high.
    float x0, y0, x1, y1;
};

// Checks the four edges separately; on failure the result carries both rects as text for the
// test's message.
inline ::testing::AssertionResult SameRect(const engine::Rect& r, const Box& b, float tol = 1e-3f) {
    const bool ok = std::abs(r.x - b.x0) <= tol && std::abs(r.y - b.y0) <= tol &&
                    std::abs(r.xMax() - b.x1) <= tol && std::abs(r.yMax() - b.y1) <= tol;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got [" << r.x << ", " << r.y << " .. " << r.xMax() << ", " << r.yMax() << "], want ["
           << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

inline ::testing::AssertionResult Near(engine::Vec2 a, engine::Vec2 b, float tol = 1e-3f) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << a.x << ", " << a.y << "), want (" << b.x << ", " << b.y << ")";
}

// A fresh engine and a screen of the reference size, with a scaling canvas on it.
class UiTest : public ::testing::Test {
  protected:
    // Runs once the engine and world members below have been built.
    UiTest() { SetScreen(1080, 1920); }
    ~UiTest() override { engine::Screen::SetCurrent(engine::Screen{}); }

    // Replaces the whole Screen, so its other settings return to their defaults.
    static void SetScreen(int width, int height) {
        engine::Screen screen;
        screen.width = width;
        screen.height = height;
        engine::Screen::SetCurrent(screen);
    }

    engine::GameObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        engine::GameObject& object = world.Create(name);
        object.AddComponent<engine::RectTransform>();
        object.AddComponent<engine::Canvas>().SetSortingOrder(sortingOrder);
        object.AddComponent<engine::CanvasScaler>();
        return object;
    }

    engine::RectTransform& Ui(const std::string& name, engine::GameObject& parent) {
        return world.Create(name, &parent).AddComponent<engine::RectTransform>();
    }

    // A rect transform pinned at `min` of its parent (pivot 0,0) with that size.
    engine::RectTransform& Panel(const std::string& name, engine::GameObject& parent,
                                 engine::Vec2 min, engine::Vec2 size) {
        engine::RectTransform& rt = Ui(name, parent);
        // With both anchors on one point the size delta is the size itself, and pivot 0,0 makes
        // the anchored position the lower left corner: min {10, 20} and size {100, 50} cover 10,
        // 20 .. 110, 70.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(min);
        rt.SetSizeDelta(size);
        return rt;
    }

    // Must stay before `world`, which is initialised from it.
    engine::Engine engine;
    engine::World& world = engine.world();
};

}  // namespace ui_test
