#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Picture.h"

namespace engine {

// What the UI asks the renderer to draw, in screen pixels with the origin at the top-left,
// back to front. The renderer knows nothing of the UI tree; the UI knows nothing of SDL.
enum class ShapeKind { Rectangle, RoundedRectangle, Circle };

// Simple icons drawn in code, filling their rectangle in the command's colour.
enum class IconKind { None, Pencil, Eraser, Undo, Pause, Bulb, Video, Gear, Redo };

struct ShapeCommand {
    Rect rect;  // pixels, top-left origin
    Color color;
    ShapeKind shape = ShapeKind::Rectangle;
    float cornerRadius = 0.0f;       // pixels, RoundedRectangle only
    IconKind icon = IconKind::None;  // drawn instead of the shape when set
    float rotationDegrees = 0.0f;    // about the rectangle's centre, clockwise on screen
    // Drawn instead of the flat colour when set: stretched over the rectangle, cut to the
    // shape, the colour multiplied onto it (white leaves it as it is). Upright only.
    PicturePtr picture = nullptr;
};

struct TextCommand {
    Rect rect;               // the label's box, pixels, top-left origin
    std::string text;        // UTF-8; '\n' breaks lines
    float fontSize = 32.0f;  // pixels
    Color color;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;  // break lines at the box's width
    bool bold = false;
};

inline bool operator==(const ShapeCommand& a, const ShapeCommand& b) {
    return a.rect == b.rect && a.color == b.color && a.shape == b.shape &&
           a.cornerRadius == b.cornerRadius && a.icon == b.icon &&
           a.rotationDegrees == b.rotationDegrees && a.picture == b.picture;
}
inline bool operator==(const TextCommand& a, const TextCommand& b) {
    return a.rect == b.rect && a.text == b.text && a.fontSize == b.fontSize && a.color == b.color &&
           a.alignment == b.alignment && a.wrap == b.wrap && a.bold == b.bold;
}

// Declared before DrawCommand, whose defaulted comparison uses them (clang requires it).
struct DrawCommand {
    // None: an empty slot that draws nothing (a retained list keeps one for a hidden graphic,
    // so the commands after it keep their places).
    enum class Kind { Shape, Text, None };
    Kind kind = Kind::Shape;
    ShapeCommand shape;
    TextCommand text;
    Rect clip;  // pixels; empty means no clipping

    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// Commands back to front. A list also knows how it last changed, so a renderer that drew the
// version before can repaint only what changed: either some commands were rewritten in place
// (changedIndices) or the list was rebuilt and must be compared as a whole. Every list has its
// own identity; a copy is a new list.
class DrawList {
  public:
    DrawList() : id_(NextId()) {}
    DrawList(const DrawList& other) : commands_(other.commands_), id_(NextId()) {}
    DrawList& operator=(const DrawList& other) {
        if (this != &other) {
            commands_ = other.commands_;
            Rebuilt();
        }
        return *this;
    }

    void AddShape(const ShapeCommand& shape, Rect clip = {}) {
        commands_.push_back({DrawCommand::Kind::Shape, shape, {}, clip});
        Rebuilt();
    }
    void AddText(TextCommand text, Rect clip = {}) {
        commands_.push_back({DrawCommand::Kind::Text, {}, std::move(text), clip});
        Rebuilt();
    }
    void Clear() {
        commands_.clear();
        Rebuilt();
    }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }
    friend bool operator==(const DrawList& a, const DrawList& b) {
        return a.commands_ == b.commands_;
    }

    std::uint64_t id() const { return id_; }
    // Moves on with every change; from version() - 1 to version() the list either was
    // rebuilt or had exactly changedIndices() rewritten.
    std::uint64_t version() const { return version_; }
    bool rebuilt() const { return rebuilt_; }
    const std::vector<std::size_t>& changedIndices() const { return changed_; }

    // Retained updates: the replacements after one BeginEdit form one new version (none if
    // nothing differs).
    void BeginEdit() { editing_ = false; }
    void Replace(std::size_t index, const DrawCommand& command) {
        if (commands_[index] == command) return;
        if (!editing_) {
            editing_ = true;
            ++version_;
            rebuilt_ = false;
            changed_.clear();
        }
        commands_[index] = command;
        changed_.push_back(index);
    }
    void Assign(std::vector<DrawCommand> commands) {
        commands_ = std::move(commands);
        Rebuilt();
    }
    // What a retained builder filled the list from: one entry per source of commands, so
    // the next update can tell whether the list still has the same shape.
    struct Segment {
        std::uint64_t source = 0;
        std::uint64_t version = 0;
        std::size_t offset = 0;
        std::size_t count = 0;
    };
    std::vector<Segment>& segments() { return segments_; }

  private:
    static std::uint64_t NextId() {
        static std::uint64_t next = 0;
        return ++next;
    }
    void Rebuilt() {
        ++version_;
        rebuilt_ = true;
        editing_ = false;
        changed_.clear();
        segments_.clear();
    }

    std::vector<DrawCommand> commands_;
    std::uint64_t id_;
    std::uint64_t version_ = 0;
    bool rebuilt_ = true;
    bool editing_ = false;
    std::vector<std::size_t> changed_;
    std::vector<Segment> segments_;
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
