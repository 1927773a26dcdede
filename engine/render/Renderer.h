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

// Draws the UI's draw list in software into an SDL surface: one it owns (the headless target) or
// one it is lent (a window's own surface, drawn into directly), compositing cached coverage masks
// and text. Only what changed since the previous list is repainted: the previous list is kept,
// and the region where the lists differ is cleared and redrawn from every command that touches
// it; a list that says which commands it rewrote (a retained UI's) is not compared at all.
class Renderer {
  public:
    static Result<std::unique_ptr<Renderer>> CreateHeadless(int width, int height,
                                                            RendererOptions options = {});
    // A renderer with no device hints applied, drawing into a surface of its own.
    static Result<std::unique_ptr<Renderer>> Create(int width, int height,
                                                    RendererOptions options = {});
    // Draws straight into `target` (32-bit XRGB, e.g. a window's surface), which the caller
    // keeps alive; no copy of the pixels is made.
    static Result<std::unique_ptr<Renderer>> CreateOn(SDL_Surface* target,
                                                      RendererOptions options = {});
    // Whether a surface has the layout this renderer draws (CreateOn accepts it).
    static bool CanDrawOn(const SDL_Surface* surface);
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
    // Another lent surface (a window's, after a resize); the next Draw repaints everything.
    Status Retarget(SDL_Surface* target);

    int width() const { return width_; }
    int height() const { return height_; }
    TextMeasurer& textMeasurer() { return *text_; }
    TextRenderer& text() { return *text_; }
    std::size_t cachedMasks() const { return maskLru_.size(); }
    // The target surface (XRGB8888); tests can paint on it.
    SDL_Surface* surface() { return surface_; }
    bool ownsSurface() const { return ownsSurface_; }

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
    // Redraws each damaged region from every command that touches it; the pixels painted.
    std::int64_t Repaint(const std::vector<DrawCommand>& commands,
                         const std::vector<PixelRect>& bounds,
                         const std::vector<PixelRect>& damage);
    PixelView Target() const;
    PixelRect TextPlacement(const TextCommand& text, TextRenderer::Label* label);
    void DrawShape(const ShapeCommand& shape, const PixelRect& clip);
    void DrawRoundedRect(const PixelRect& r, float radius, const PixelRect& clip, Rgba8 color);
    void DrawText(const TextCommand& text, const PixelRect& clip);
    void DrawPicture(const ShapeCommand& shape, const PixelRect& r, float radius,
                     const PixelRect& clip);
    struct ScaledPicture {
        PicturePtr picture;
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;  // premultiplied
    };
    // The picture at that size, resampled once and kept while it is drawn; null when the
    // size is too large to keep.
    const ScaledPicture* Scaled(const PicturePtr& picture, int w, int h);
    // A cached coverage mask; null when the shape is too large to cache.
    const MaskEntry* Mask(int kind, int w, int h, float radius, float degrees = 0.0f);

    RendererOptions options_;
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    bool ownsSurface_ = true;
    std::unique_ptr<TextRenderer> text_;
    Color clear_ = colors::kBlack;
    bool fullRedraw_ = true;
    // What is on the target: the last list drawn, its commands' bounds, and which list (and
    // version of it) that was.
    std::vector<DrawCommand> previous_;
    std::vector<PixelRect> previousBounds_;
    std::uint64_t drawnList_ = 0;
    std::uint64_t drawnVersion_ = 0;
    std::vector<PixelRect> lastDamage_;
    std::int64_t lastDrawnPixels_ = 0;
    std::list<MaskEntry> maskLru_;
    std::unordered_map<MaskKey, std::list<MaskEntry>::iterator, MaskKeyHash> masks_;
    bool reportedHugeMask_ = false;
    std::list<ScaledPicture> pictures_;  // most recently drawn first
};

}  // namespace engine
