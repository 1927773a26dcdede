#pragma once

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Color.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace engine {
class GameObject;
class ScrollRect;
class World;
}  // namespace engine

// Small helpers that build UI trees in code, so scene files read as layout, not plumbing.
namespace engine::ui {

// A root canvas that scales with the screen from the reference resolution.
GameObject& CreateCanvas(World& world, std::string name, int sortingOrder,
                         Vec2 reference = {1080.0f, 1920.0f}, float matchWidthOrHeight = 0.5f);

// A child with a rect transform; anchored at the parent's centre, 100 × 100 until placed.
GameObject& CreateChild(GameObject& parent, std::string name);
// A child `width` x `height` whose top edge is `top` units below the parent's, centred across
// it and moved `x` sideways: a row of a card laid out from the top.
GameObject& CreateTopRow(GameObject& parent, std::string name, float top, float width,
                         float height, float x = 0.0f);

// Anchors, pivot, anchored position and size in one call.
RectTransform& Place(GameObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                     Vec2 anchoredPosition, Vec2 sizeDelta);
// Covers the parent, inset by `inset` on each side.
RectTransform& Stretch(GameObject& object, Padding inset = {});

Image& AddImage(GameObject& object, Color color, ShapeKind shape = ShapeKind::Rectangle,
                float cornerRadius = 0.0f);
Label& AddLabel(GameObject& object, std::string text, float fontSize, Color color,
                TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = false);

// A button: a background image that takes the taps and a label child "Label" covering it.
struct ButtonParts {
    Button& button;
    Image& background;
    Label& label;
};
ButtonParts CreateButton(GameObject& parent, std::string name, std::string text, float fontSize,
                         Color background, Color textColor, float cornerRadius = 24.0f);

// A switch: a rounded track, its "on" fill (the toggle's graphic) and a round knob that sits
// right when on and left when off. 150 × 84 until placed.
struct ToggleParts {
    Toggle& toggle;
    Image& track;
    Image& fill;
    Image& knob;
};
ToggleParts CreateToggle(GameObject& parent, std::string name, Color trackColor, Color onColor,
                         Color knobColor);

// A vertical scroll view: the viewport clips (RectMask) and scrolls (ScrollRect) its child
// content, and a slim indicator along its right edge ("Scrollbar" > "Handle", drawn over the
// content) shows where the view is while the content is longer than the viewport.
struct ScrollViewParts {
    GameObject& viewport;
    GameObject& content;
    ScrollRect& scroll;
    Image& indicator;  // the handle; paint it to the screen's colours
};
// Makes a viewport `name` covering its parent with a "Content" child pinned to its top: a
// vertical layout of its children, each as wide as the content and as high as it prefers (a
// label with wrap on gets as many lines as its text needs at that width), and the content
// as high as they are together. Add the rows to `content`.
ScrollViewParts CreateScrollView(GameObject& parent, std::string name);
// Makes an existing pair scroll: `content` (a child of `viewport`) is pinned to the
// viewport's top at its current height, or, when it has a layout group, fitted to the height
// that group needs. The viewport gets a mask, a clear image to take presses between the rows
// when it has no graphic of its own, the indicator and the scroll rect.
ScrollViewParts AddScrollRect(GameObject& viewport, GameObject& content);

}  // namespace engine::ui
