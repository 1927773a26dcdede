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
class World;
}  // namespace engine

// Small helpers that build UI trees in code, so scene files read as layout, not plumbing.
namespace engine::ui {

// A root canvas that scales with the screen from the reference resolution.
GameObject& CreateCanvas(World& world, std::string name, int sortingOrder,
                         Vec2 reference = {1080.0f, 1920.0f}, float matchWidthOrHeight = 0.5f);

// A child with a rect transform; anchored at the parent's centre, 100 × 100 until placed.
GameObject& CreateChild(GameObject& parent, std::string name);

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

}  // namespace engine::ui
