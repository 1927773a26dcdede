#pragma once

#include <string>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/Geometry.h"

namespace engine {

// What the UI asks the renderer to draw, in screen pixels with the origin at the top-left,
// back to front. The renderer knows nothing of the UI tree; the UI knows nothing of SDL.
enum class ShapeKind { Rectangle, RoundedRectangle, Circle };

// Simple icons drawn in code, filling their rectangle in the command's colour.
enum class IconKind { None, Pencil, Eraser, Undo, Pause, Bulb, Video, Gear };

struct ShapeCommand {
    Rect rect;                   // pixels, top-left origin
    Color color;
    ShapeKind shape = ShapeKind::Rectangle;
    float cornerRadius = 0.0f;   // pixels, RoundedRectangle only
    IconKind icon = IconKind::None;  // drawn instead of the shape when set
    float rotationDegrees = 0.0f;    // about the rectangle's centre, clockwise on screen
};

struct TextCommand {
    Rect rect;                   // the label's box, pixels, top-left origin
    std::string text;            // UTF-8; '\n' breaks lines
    float fontSize = 32.0f;      // pixels
    Color color;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;           // break lines at the box's width
    bool bold = false;
};

struct DrawCommand {
    enum class Kind { Shape, Text };
    Kind kind = Kind::Shape;
    ShapeCommand shape;
    TextCommand text;
    Rect clip;                   // pixels; empty means no clipping

    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

inline bool operator==(const ShapeCommand& a, const ShapeCommand& b) {
    return a.rect == b.rect && a.color == b.color && a.shape == b.shape &&
           a.cornerRadius == b.cornerRadius && a.icon == b.icon &&
           a.rotationDegrees == b.rotationDegrees;
}
inline bool operator==(const TextCommand& a, const TextCommand& b) {
    return a.rect == b.rect && a.text == b.text && a.fontSize == b.fontSize && a.color == b.color &&
           a.alignment == b.alignment && a.wrap == b.wrap && a.bold == b.bold;
}

class DrawList {
public:
    void AddShape(const ShapeCommand& shape, Rect clip = {}) {
        commands_.push_back({DrawCommand::Kind::Shape, shape, {}, clip});
    }
    void AddText(TextCommand text, Rect clip = {}) {
        commands_.push_back({DrawCommand::Kind::Text, {}, std::move(text), clip});
    }
    void Clear() { commands_.clear(); }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }
    friend bool operator==(const DrawList&, const DrawList&) = default;

private:
    std::vector<DrawCommand> commands_;
};

// Measures text the way the renderer will draw it, so labels can report a preferred width
// and wrap lines. The renderer provides one; tests can use a fixed-advance stand-in.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The size in pixels of `text` at `fontSize`, wrapped at `wrapWidth` when it is > 0.
    virtual Vec2 Measure(const std::string& text, float fontSize, bool bold, float wrapWidth) = 0;
};

}  // namespace engine
