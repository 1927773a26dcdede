#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui/DrawList.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Fonts, line breaking and a bounded cache of rendered labels. A label is kept as coverage
// only and tinted at draw time, so a colour change costs nothing. Each font file is opened
// once and set to the pixel size a text needs, so glyphs are always rendered (and hinted) at
// their real size.
class TextRenderer : public TextMeasurer {
  public:
    struct FontPaths {
        std::string regular;
        std::string bold;
    };
    // From the "render.font" / "render.font_bold" settings, else the DejaVu pair.
    static FontPaths FontPathsFromSettings();

    explicit TextRenderer(FontPaths paths, std::size_t maxLabels = 512,
                          std::size_t maxLabelBytes = 64u << 20);
    ~TextRenderer() override;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    Vec2 Measure(const std::string& text, float fontSize, bool bold, float wrapWidth) override;

    // The lines `text` breaks into at `sizePx` within `wrapWidth` pixels (0: only at '\n').
    std::vector<std::string> BreakLines(const std::string& text, int sizePx, bool bold,
                                        int wrapWidth);

    struct Label {
        const std::uint8_t* alpha = nullptr;  // coverage, width × height; null when blank
        int width = 0;
        int height = 0;
    };
    // The rendered block: lines stacked by the font's line skip, each placed by `column`
    // (0 left, 1 centre, 2 right) within the widest line. Valid until the next call.
    Label GetLabel(const std::string& text, int sizePx, bool bold, int wrapWidth, int column);

    void ClearLabels();
    std::size_t cachedLabels() const { return lru_.size(); }
    // Font files open now (at most one per weight).
    std::size_t openFaces() const;

    static int PixelSize(float fontSize);

  private:
    struct Key {
        std::string text;
        int size;
        bool bold;
        int wrap;
        int column;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> alpha;
    };

    // One face per file; the size is switched to `sizePx` before it is returned.
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
        bool tried = false;
    };
    TTF_Font* Font(int sizePx, bool bold);
    Face& Open(bool bold, int sizePx);
    int LineWidth(TTF_Font* font, const std::string& line, int sizePx);
    void Render(Entry& entry);
    void Evict();

    FontPaths paths_;
    std::size_t maxLabels_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    bool ttfReady_ = false;
    Face faces_[2];         // regular, bold
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::unordered_map<Key, Vec2, KeyHash> measured_;
};

}  // namespace engine
