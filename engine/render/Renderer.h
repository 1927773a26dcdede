#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/platform/Result.h"
#include "engine/render/Damage.h"
#include "engine/render/Raster.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/DrawList.h"

struct SDL_Surface;

namespace engine {

// Hints for a process without a display or sound: the dummy audio and video drivers, so that
// nothing started later opens a device. Renderer::CreateHeadless applies them.
void ApplyHeadlessSdlHints();

struct RendererOptions {
    TextRenderer::FontPaths fonts = TextRenderer::FontPathsFromSettings();
    std::size_t labelCacheSize = 512;
    std::size_t maskCacheSize = 512;
};

// Draws the UI's draw list in software into an SDL surface it owns (the headless target, or the
// back buffer a Window presents), compositing cached coverage masks and text. Only what changed
// since the previous list is repainted: the previous list is kept, and the region where the lists
// differ is cleared and redrawn from every command that touches it.
class Renderer {
  public:
    static Result<std::unique_ptr<Renderer>> CreateHeadless(int width, int height,
                                                            RendererOptions options = {});
    // A renderer with no device hints applied, for a window's back buffer.
    static Result<std::unique_ptr<Renderer>> Create(int width, int height,
                                                    RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws `list` back to front over the clear colour; returns the pixels repainted, 0 when
    // the list is the same as last time.
    std::int64_t Draw(const DrawList& list);
    std::int64_t lastFrameDrawnPixels() const { return lastDrawnPixels_; }
    // The rectangles the last Draw repainted (what a window must present).
    const std::vector<PixelRect>& lastFrameDamage() const { return lastDamage_; }
    // The next Draw repaints everything.
    void Invalidate() { fullRedraw_ = true; }

    void SetClearColor(Color color);
    Color clearColor() const { return clear_; }

    // The whole target as PNG.
    Status Screenshot(const std::filesystem::path& path);
    // Opaque colour at a pixel; transparent black outside the target.
    Color ReadPixel(int x, int y);
    // A new target of the given size (content cleared); the next Draw repaints everything.
    Status Resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    TextMeasurer& textMeasurer() { return *text_; }
    TextRenderer& text() { return *text_; }
    std::size_t cachedMasks() const { return maskLru_.size(); }
    // The target surface (XRGB8888): a window copies from it; tests can paint on it.
    SDL_Surface* surface() { return surface_; }

  private:
    Renderer(RendererOptions options);
    struct MaskKey {
        int kind;
        int w, h;
        int radius8;
        int angle10;
        bool operator==(const MaskKey&) const = default;
    };
    struct MaskKeyHash {
        std::size_t operator()(const MaskKey& k) const;
    };
    struct MaskEntry {
        MaskKey key;
        int w, h;
        std::vector<std::uint8_t> coverage;
    };

    Status MakeTarget(int width, int height);
    PixelRect Bounds(const DrawCommand& command);
    PixelRect TextPlacement(const TextCommand& text, TextRenderer::Label* label);
    void DrawShape(const ShapeCommand& shape, const PixelRect& clip);
    void DrawRoundedRect(const PixelRect& r, float radius, const PixelRect& clip, Rgba8 color);
    void DrawText(const TextCommand& text, const PixelRect& clip);
    // A cached coverage mask; null when the shape is too large to cache.
    const MaskEntry* Mask(int kind, int w, int h, float radius, float degrees = 0.0f);

    RendererOptions options_;
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<TextRenderer> text_;
    Color clear_ = colors::kBlack;
    bool fullRedraw_ = true;
    std::vector<DrawCommand> previous_;
    std::vector<PixelRect> previousBounds_;
    std::vector<PixelRect> lastDamage_;
    std::int64_t lastDrawnPixels_ = 0;
    std::list<MaskEntry> maskLru_;
    std::unordered_map<MaskKey, std::list<MaskEntry>::iterator, MaskKeyHash> masks_;
    bool reportedHugeMask_ = false;
};

}  // namespace engine
