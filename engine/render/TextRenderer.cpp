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
constexpr std::size_t kMaxFonts = 24;
constexpr std::size_t kMaxMeasured = 4096;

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
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) LogError(std::string("text: cannot start the font engine: ") + TTF_GetError());
}

TextRenderer::~TextRenderer() {
    ReleaseTextures();
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

int TextRenderer::PixelSize(float fontSize) {
    if (!std::isfinite(fontSize)) return 1;
    return static_cast<int>(std::lround(std::clamp(fontSize, 1.0f, 1024.0f)));
}

TTF_Font* TextRenderer::Font(int sizePx, bool bold) {
    if (!ttfReady_) return nullptr;
    const auto key = std::make_pair(sizePx, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (fonts_.size() >= kMaxFonts) {
        // Rendered labels do not refer to their fonts, so closing them all is safe.
        for (auto& [k, font] : fonts_) TTF_CloseFont(font);
        fonts_.clear();
    }
    const std::string& path = bold ? paths_.bold : paths_.regular;
    // 72 dpi: one point is one pixel, so the size is the em height in pixels.
    TTF_Font* font = TTF_OpenFont(path.c_str(), sizePx);
    if (font == nullptr && bold) {
        if (!reportedMissing_[1]) {
            LogError("text: cannot open bold font '" + path + "' (" + TTF_GetError() +
                     "); using the regular one");
            reportedMissing_[1] = true;
        }
        font = TTF_OpenFont(paths_.regular.c_str(), sizePx);
    }
    if (font == nullptr) {
        if (!reportedMissing_[0]) {
            LogError("text: cannot open font '" + paths_.regular + "' (" + TTF_GetError() +
                     "); text is measured by estimate and not drawn");
            reportedMissing_[0] = true;
        }
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_.emplace(key, font);
    return font;
}

int TextRenderer::LineWidth(TTF_Font* font, const std::string& line, int sizePx) {
    if (line.empty()) return 0;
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
                    fit = static_cast<int>(wrapWidth / (sizePx * 0.55));
                }
                const std::size_t cut = Utf8Prefix(word, std::max(1, fit));
                if (cut >= word.size()) break;
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            current = word;
        }
        lines.push_back(current);
    }
    return lines;
}

Vec2 TextRenderer::Measure(const std::string& text, float fontSize, bool bold, float wrapWidth) {
    const int size = PixelSize(fontSize);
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
    const Vec2 result{static_cast<float>(width),
                      static_cast<float>((static_cast<int>(lines.size()) - 1) * skip + lineHeight)};
    if (measured_.size() >= kMaxMeasured) measured_.clear();
    measured_.emplace(std::move(key), result);
    return result;
}

TextRenderer::Label TextRenderer::GetLabel(SDL_Renderer* renderer, const std::string& text,
                                           int sizePx, bool bold, int wrapWidth, int column) {
    Key key{text, sizePx, bold, std::max(0, wrapWidth), std::clamp(column, 0, 2)};
    if (auto it = index_.find(key); it != index_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->label;
    }
    Label label = Render(renderer, key);
    const std::size_t bytes = static_cast<std::size_t>(label.width) * label.height * 4;
    lru_.push_front(Entry{key, label, label.texture ? bytes : 0});
    index_.emplace(std::move(key), lru_.begin());
    bytes_ += lru_.front().bytes;
    Evict();
    return label;
}

void TextRenderer::Evict() {
    // The newest entry always stays: it is about to be drawn.
    while (lru_.size() > 1 && (lru_.size() > maxLabels_ || bytes_ > maxBytes_)) {
        Entry& last = lru_.back();
        if (last.label.texture) SDL_DestroyTexture(last.label.texture);
        bytes_ -= last.bytes;
        index_.erase(last.key);
        lru_.pop_back();
    }
}

void TextRenderer::ReleaseTextures() {
    for (Entry& e : lru_) {
        if (e.label.texture) SDL_DestroyTexture(e.label.texture);
    }
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

TextRenderer::Label TextRenderer::Render(SDL_Renderer* renderer, const Key& key) {
    Label label;
    if (key.text.empty()) return label;
    TTF_Font* font = Font(key.size, key.bold);
    const std::vector<std::string> lines = BreakLines(key.text, key.size, key.bold, key.wrap);
    const int lineHeight =
        font ? TTF_FontHeight(font) : static_cast<int>(std::lround(key.size * 1.17));
    const int skip = font ? TTF_FontLineSkip(font) : lineHeight;
    label.height = (static_cast<int>(lines.size()) - 1) * skip + lineHeight;
    if (font == nullptr) {
        for (const std::string& line : lines)
            label.width = std::max(label.width, LineWidth(nullptr, line, key.size));
        return label;
    }

    std::vector<SDL_Surface*> rendered(lines.size(), nullptr);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        rendered[i] = TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (rendered[i] == nullptr) {
            LogError(std::string("text: cannot render a line: ") + TTF_GetError());
            continue;
        }
        label.width = std::max(label.width, rendered[i]->w);
    }
    SDL_Surface* block = nullptr;
    if (label.width > 0 && label.height > 0) {
        block = SDL_CreateRGBSurfaceWithFormat(0, label.width, label.height, 32,
                                               SDL_PIXELFORMAT_ARGB8888);
    }
    if (block != nullptr) {
        // Transparent white: blending white lines onto it keeps every pixel white, so the
        // colour modulation at draw time gives exactly the command's colour.
        SDL_FillRect(block, nullptr, 0x00FFFFFFu);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (rendered[i] == nullptr) continue;
            SDL_SetSurfaceBlendMode(rendered[i], SDL_BLENDMODE_BLEND);
            SDL_Rect dst{(label.width - rendered[i]->w) * key.column / 2,
                         static_cast<int>(i) * skip, rendered[i]->w, rendered[i]->h};
            SDL_BlitSurface(rendered[i], nullptr, block, &dst);
        }
        label.texture = SDL_CreateTextureFromSurface(renderer, block);
        if (label.texture == nullptr) {
            LogError(std::string("text: cannot make a label texture: ") + SDL_GetError());
        } else {
            SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
        }
        SDL_FreeSurface(block);
    }
    for (SDL_Surface* s : rendered) {
        if (s) SDL_FreeSurface(s);
    }
    return label;
}

}  // namespace engine
