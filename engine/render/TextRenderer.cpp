/*
 * Measures, breaks and rasterises UTF-8 text with SDL_ttf, using one font handle per weight that
 * is resized on demand. Measure and GetLabel each try their own cache first; on a miss both go
 * through Font and BreakLines, so measured and drawn line breaks agree. Rendered labels live in a
 * list ordered by use, with a hash map of iterators into it, and the list, the map and the byte
 * total must change together. Without a usable font, sizes are estimated and labels carry a size
 * but no pixels.
 */
#include "engine/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

constexpr const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::size_t kMaxMeasured = 4096;

// Keeps empty parts: "a  b" split at spaces gives "a", "", "b", and an empty text gives one empty
// part. The result therefore has at least one element, which the height formulas (lines - 1) rely
// on.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Byte length of the first `codePoints` code points of UTF-8 `text`.
std::size_t Utf8Prefix(const std::string& text, int codePoints) {
    std::size_t i = 0;
    for (int n = 0; n < codePoints && i < text.size(); ++n) {
        // Takes the lead byte, then its continuation bytes (10xxxxxx), so a cut never lands inside
        // a well-formed character. For "éa" and one code point the result is 2.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

TextRenderer::FontPaths TextRenderer::FontPathsFromSettings() {
    return {Settings::GetString("render.font", kDefaultRegular),
            Settings::GetString("render.font_bold", kDefaultBold)};
}

// Covers the same fields that Key's equality compares; a field added to Key changes equality by
// itself but has to be mixed in here by hand.
std::size_t TextRenderer::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.size));
    mix(static_cast<std::size_t>(k.bold));
    mix(static_cast<std::size_t>(k.wrap));
    mix(static_cast<std::size_t>(k.column));
    return h;
}

TextRenderer::TextRenderer(FontPaths paths, std::size_t maxLabels, std::size_t maxLabelBytes)
    : paths_(std::move(paths)),
      maxLabels_(std::max<std::size_t>(1, maxLabels)),
      maxBytes_(maxLabelBytes) {
    // A failed start leaves the object usable: Font then returns null and the estimates take over.
    // The flag also makes the destructor call TTF_Quit only after a successful TTF_Init.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) LogError(std::string("text: cannot start the font engine: ") + TTF_GetError());
}

TextRenderer::~TextRenderer() {
    ClearLabels();
    // Fonts have to be closed while the library is still running, hence before TTF_Quit.
    for (Face& face : faces_) {
        if (face.font) TTF_CloseFont(face.font);
        face = {};
    }
    if (ttfReady_) TTF_Quit();
}

int TextRenderer::PixelSize(float fontSize) {
    // clamp would let NaN through, and rounding that has no defined result. Finite sizes round to
    // the nearest pixel, so 13.5 becomes 14.
    if (!std::isfinite(fontSize)) return 1;
    return static_cast<int>(std::lround(std::clamp(fontSize, 1.0f, 1024.0f)));
}

std::size_t TextRenderer::openFaces() const {
    return (faces_[0].font ? 1u : 0u) + (faces_[1].font ? 1u : 0u);
}

// Tries each file once. A failure is remembered through `tried`, so it is logged once and not
// repeated for each text. `sizePx` matters only on that first call; Font handles later size
// changes.
TextRenderer::Face& TextRenderer::Open(bool bold, int sizePx) {
    Face& face = faces_[bold ? 1 : 0];
    if (face.tried) return face;
    face.tried = true;
    const std::string& path = bold ? paths_.bold : paths_.regular;
    // 72 dpi: one point is one pixel, so the size is the em height in pixels.
    face.font = TTF_OpenFont(path.c_str(), sizePx);
    if (face.font == nullptr) {
        LogError(bold ? "text: cannot open bold font '" + path + "' (" + TTF_GetError() +
                            "); using the regular one"
                      : "text: cannot open font '" + path + "' (" + TTF_GetError() +
                            "); text is measured by estimate and not drawn");
        return face;
    }
    face.size = sizePx;
    TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    return face;
}

// The handle is shared by all sizes of a weight, and by both weights when bold falls back to
// regular. A later call with another size changes the font behind a pointer returned earlier, so
// finish with one size before asking for the next.
TTF_Font* TextRenderer::Font(int sizePx, bool bold) {
    if (!ttfReady_) return nullptr;
    Face* face = &Open(bold, sizePx);
    if (face->font == nullptr && bold) face = &Open(false, sizePx);
    if (face->font == nullptr) return nullptr;
    if (face->size != sizePx) {
        // Switching the size re-reads the metrics and drops the face's glyph cache; rendered
        // labels and measures are cached above it, so this happens only for new texts.
        if (TTF_SetFontSize(face->font, sizePx) != 0) {
            LogError(std::string("text: cannot set the font size to ") + std::to_string(sizePx) +
                     " px (" + TTF_GetError() + ")");
        }
        face->size = sizePx;
    }
    return face->font;
}

int TextRenderer::LineWidth(TTF_Font* font, const std::string& line, int sizePx) {
    if (line.empty()) return 0;
    // Estimates 0.55 em per code point: "hello" at 20 px is 5 * 20 * 0.55 = 55 pixels.
    if (font == nullptr) return static_cast<int>(std::lround(CodePoints(line) * sizePx * 0.55));
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::vector<std::string> TextRenderer::BreakLines(const std::string& text, int sizePx, bool bold,
                                                  int wrapWidth) {
    std::vector<std::string> paragraphs = Split(text, '\n');
    if (wrapWidth <= 0) return paragraphs;
    TTF_Font* font = Font(sizePx, bold);
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        std::string current;
        // Greedy filling: a word joins the current line while the joined text still fits. Double
        // spaces inside a line survive as empty words, but leading ones vanish, because an empty
        // `current` takes the next word alone.
        for (std::string word : Split(paragraph, ' ')) {
            const std::string candidate = current.empty() ? word : current + " " + word;
            if (LineWidth(font, candidate, sizePx) <= wrapWidth) {
                current = candidate;
                continue;
            }
            if (!current.empty()) lines.push_back(current);
            // A word wider than the box is cut where it overflows, at least one character a
            // line so that breaking always ends.
            while (LineWidth(font, word, sizePx) > wrapWidth) {
                int fit = 0;
                if (font != nullptr) {
                    int extent = 0;
                    TTF_MeasureUTF8(font, word.c_str(), wrapWidth, &extent, &fit);
                } else {
                    // The estimate's inverse: 50 pixels at size 20 is 50 / 11, so 4 characters.
                    fit = static_cast<int>(wrapWidth / (sizePx * 0.55));
                }
                const std::size_t cut = Utf8Prefix(word, std::max(1, fit));
                // Only one character is left and it is still too wide; it stays whole and
                // overflows.
                if (cut >= word.size()) break;
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            // What remains of a cut word opens the next line, so following words can still join
            // it.
            current = word;
        }
        // Runs for an empty paragraph too, which keeps blank lines in the block.
        lines.push_back(current);
    }
    return lines;
}

Vec2 TextRenderer::Measure(const std::string& text, float fontSize, bool bold, float wrapWidth) {
    const int size = PixelSize(fontSize);
    // 0 means no wrapping, so a positive width below one pixel is raised to 1 instead of
    // truncating to 0. The upper bound keeps the cast within int.
    const int wrap = std::isfinite(wrapWidth) && wrapWidth > 0.0f
                         ? std::max(1, static_cast<int>(std::min(wrapWidth, 1.0e6f)))
                         : 0;
    Key key{text, size, bold, wrap, 0};
    if (auto it = measured_.find(key); it != measured_.end()) return it->second;

    TTF_Font* font = Font(size, bold);
    const std::vector<std::string> lines = BreakLines(text, size, bold, wrap);
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, LineWidth(font, line, size));
    const int lineHeight = font ? TTF_FontHeight(font) : static_cast<int>(std::lround(size * 1.17));
    const int skip = font ? TTF_FontLineSkip(font) : lineHeight;
    // The last line counts with its full height, the others with the line skip: three lines with
    // skip 24 and height 22 give 2 * 24 + 22 = 70.
    const Vec2 result{static_cast<float>(width),
                      static_cast<float>((static_cast<int>(lines.size()) - 1) * skip + lineHeight)};
    // Empties the whole cache when full, with no use order to maintain. Results are returned by
    // value, so no caller is left with a stale reference.
    if (measured_.size() >= kMaxMeasured) measured_.clear();
    measured_.emplace(std::move(key), result);
    return result;
}

TextRenderer::Label TextRenderer::GetLabel(const std::string& text, int sizePx, bool bold,
                                           int wrapWidth, int column) {
    // Out-of-range arguments are normalised first, so that requests with the same outcome share
    // one entry.
    Key key{text, sizePx, bold, std::max(0, wrapWidth), std::clamp(column, 0, 2)};
    auto it = index_.find(key);
    if (it != index_.end()) {
        // Moving a list node keeps its iterator valid, so the index needs no update.
        lru_.splice(lru_.begin(), lru_, it->second);
    } else {
        lru_.push_front(Entry{key, 0, 0, {}});
        Render(lru_.front());
        // The byte count is known only after rendering, and Evict needs it included.
        bytes_ += lru_.front().alpha.size();
        index_.emplace(std::move(key), lru_.begin());
        Evict();
    }
    // On both paths the wanted entry is now at the front. The label points into its buffer, which
    // goes away when the entry is evicted or cleared.
    const Entry& e = lru_.front();
    return {e.alpha.empty() ? nullptr : e.alpha.data(), e.width, e.height};
}

void TextRenderer::Evict() {
    // The newest entry always stays: it is about to be drawn.
    while (lru_.size() > 1 && (lru_.size() > maxLabels_ || bytes_ > maxBytes_)) {
        // The byte total and the index both read the last entry, so they are updated before it is
        // popped. A single label above the byte limit stays until a newer one arrives.
        bytes_ -= lru_.back().alpha.size();
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

// Invalidates the pixel pointers handed out by GetLabel. Cached measures stay, as they don't refer
// to labels.
void TextRenderer::ClearLabels() {
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

void TextRenderer::Render(Entry& entry) {
    const Key& key = entry.key;
    // An empty text yields a 0 x 0 label, whereas Measure gives it the height of one line.
    if (key.text.empty()) return;
    TTF_Font* font = Font(key.size, key.bold);
    const std::vector<std::string> lines = BreakLines(key.text, key.size, key.bold, key.wrap);
    const int lineHeight =
        font ? TTF_FontHeight(font) : static_cast<int>(std::lround(key.size * 1.17));
    const int skip = font ? TTF_FontLineSkip(font) : lineHeight;
    entry.height = (static_cast<int>(lines.size()) - 1) * skip + lineHeight;
    if (font == nullptr) {
        for (const std::string& line : lines)
            entry.width = std::max(entry.width, LineWidth(nullptr, line, key.size));
        return;
    }

    // Two passes are needed: a line's horizontal place depends on the widest line, known only once
    // all are rendered. Slots match `lines` by index, and a blank or failed line stays null but
    // still takes up its line skip.
    std::vector<SDL_Surface*> rendered(lines.size(), nullptr);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SDL_Surface* line =
            TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (line == nullptr) {
            LogError(std::string("text: cannot render a line: ") + TTF_GetError());
            continue;
        }
        // In ARGB8888 the coverage is the top byte of each 32-bit pixel, which the shift by 24
        // below depends on.
        rendered[i] = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(line);
        if (rendered[i]) entry.width = std::max(entry.width, rendered[i]->w);
    }
    if (entry.width > 0 && entry.height > 0) {
        entry.alpha.assign(static_cast<std::size_t>(entry.width) * entry.height, 0);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (s == nullptr) continue;
            // With a widest line of 100 and this one 60, columns 0, 1 and 2 give offsets 0, 20 and
            // 40.
            const int x0 = (entry.width - s->w) * key.column / 2;
            const int y0 = static_cast<int>(i) * skip;
            SDL_LockSurface(s);
            for (int y = 0; y < s->h && y0 + y < entry.height; ++y) {
                const auto* src =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * s->pitch);
                std::uint8_t* dst =
                    entry.alpha.data() + static_cast<std::size_t>(y0 + y) * entry.width + x0;
                for (int x = 0; x < s->w; ++x) {
                    // Lines may overlap by a pixel when the line skip is below the height.
                    const unsigned a = src[x] >> 24;
                    // Adds the new coverage to the uncovered share of the old: 128 over 128 gives
                    // 128 + 128 * 127 / 255 = 191. The sum cannot pass 255, so the cast loses
                    // nothing.
                    dst[x] = static_cast<std::uint8_t>(a + dst[x] * (255 - a) / 255);
                }
            }
            SDL_UnlockSurface(s);
        }
    }
    for (SDL_Surface* s : rendered) {
        if (s) SDL_FreeSurface(s);
    }
}

}  // namespace engine
