#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/platform/Log.h"
#include "engine/render/Coverage.h"

namespace engine {
namespace {

constexpr int kMaxTargetSide = 16384;
// A mask texture beyond this many pixels is not worth caching (and could exhaust memory for
// an absurd rectangle); such shapes take a cheaper path.
constexpr std::int64_t kMaxMaskPixels = 2048 * 2048;
constexpr std::size_t kMaxDamageRects = 8;

enum MaskKind { kMaskRect = 0, kMaskRounded = 1, kMaskEllipse = 2, kMaskCorners = 3, kMaskIcon = 16 };

Uint8 ToByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also NaN
    if (channel >= 1.0f) return 255;
    return static_cast<Uint8>(std::lround(channel * 255.0f));
}

bool HasClip(const Rect& clip) { return clip.width > 0.0f && clip.height > 0.0f; }

SDL_Rect ToSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

bool IsRotated(float degrees) {
    return std::isfinite(degrees) && std::fmod(degrees, 360.0f) != 0.0f;
}

PixelRect RotatedBounds(const PixelRect& r, float degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double hw = (r.w * c + r.h * s) * 0.5, hh = (r.w * s + r.h * c) * 0.5;
    const double cx = r.x + r.w * 0.5, cy = r.y + r.h * 0.5;
    // One pixel more on each side for the filtered edge of the rotated copy.
    const int x0 = static_cast<int>(std::floor(cx - hw)) - 1;
    const int y0 = static_cast<int>(std::floor(cy - hh)) - 1;
    const int x1 = static_cast<int>(std::ceil(cx + hw)) + 1;
    const int y1 = static_cast<int>(std::ceil(cy + hh)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void ApplyHeadlessSdlHints() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

std::size_t Renderer::MaskKeyHash::operator()(const MaskKey& k) const {
    std::size_t h = static_cast<std::size_t>(k.kind);
    h = h * 1000003u ^ static_cast<std::size_t>(k.w);
    h = h * 1000003u ^ static_cast<std::size_t>(k.h);
    h = h * 1000003u ^ static_cast<std::size_t>(k.radius8);
    return h;
}

Renderer::Renderer(RendererOptions options) : options_(std::move(options)) {
    text_ = std::make_unique<TextRenderer>(options_.fonts, options_.labelCacheSize);
}

Result<std::unique_ptr<Renderer>> Renderer::CreateHeadless(int width, int height,
                                                           RendererOptions options) {
    ApplyHeadlessSdlHints();
    return Create(width, height, std::move(options));
}

Result<std::unique_ptr<Renderer>> Renderer::Create(int width, int height,
                                                   RendererOptions options) {
    std::unique_ptr<Renderer> renderer(new Renderer(std::move(options)));
    if (Status made = renderer->MakeTarget(width, height); !made) return Error{made.error()};
    return renderer;
}

Renderer::~Renderer() {
    ReleaseMasks();
    if (text_) text_->ReleaseTextures();
    DestroyTarget();
}

Status Renderer::MakeTarget(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxTargetSide || height > kMaxTargetSide) {
        return Error{"renderer: invalid target size " + std::to_string(width) + " x " +
                     std::to_string(height)};
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return Error{std::string("renderer: cannot create the target surface: ") + SDL_GetError()};
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (sdl == nullptr) {
        SDL_FreeSurface(surface);
        return Error{std::string("renderer: cannot create the software renderer: ") +
                     SDL_GetError()};
    }
    // Textures belong to the SDL renderer they were made on.
    ReleaseMasks();
    text_->ReleaseTextures();
    DestroyTarget();
    surface_ = surface;
    sdl_ = sdl;
    width_ = width;
    height_ = height;
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, ToByte(clear_.r),
                                               ToByte(clear_.g), ToByte(clear_.b)));
    previous_.clear();
    previousBounds_.clear();
    fullRedraw_ = true;
    return Status::Ok();
}

void Renderer::DestroyTarget() {
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
}

Status Renderer::Resize(int width, int height) {
    if (width == width_ && height == height_) return Status::Ok();
    return MakeTarget(width, height);
}

void Renderer::SetClearColor(Color color) {
    if (color == clear_) return;
    clear_ = color;
    fullRedraw_ = true;
}

void Renderer::ReleaseMasks() {
    for (MaskEntry& e : maskLru_) SDL_DestroyTexture(e.texture);
    maskLru_.clear();
    masks_.clear();
}

SDL_Texture* Renderer::Mask(int kind, int w, int h, float radius) {
    if (w <= 0 || h <= 0) return nullptr;
    if (std::int64_t{w} * h > kMaxMaskPixels) {
        if (!reportedHugeMask_) {
            LogError("renderer: a " + std::to_string(w) + " x " + std::to_string(h) +
                     " shape is too large for a mask; drawn without anti-aliasing");
            reportedHugeMask_ = true;
        }
        return nullptr;
    }
    const int radius8 = std::isfinite(radius)
                            ? static_cast<int>(std::lround(std::clamp(radius, 0.0f, 1.0e6f) * 8))
                            : 0;
    const MaskKey key{kind, w, h, radius8};
    if (auto it = masks_.find(key); it != masks_.end()) {
        maskLru_.splice(maskLru_.begin(), maskLru_, it->second);
        return it->second->texture;
    }
    std::vector<std::uint8_t> coverage;
    const float r = radius8 / 8.0f;
    switch (kind) {
        case kMaskRect: coverage = ShapeCoverage(ShapeKind::Rectangle, w, h, 0); break;
        case kMaskRounded:
        case kMaskCorners: coverage = ShapeCoverage(ShapeKind::RoundedRectangle, w, h, r); break;
        case kMaskEllipse: coverage = ShapeCoverage(ShapeKind::Circle, w, h, 0); break;
        default: coverage = IconCoverage(static_cast<IconKind>(kind - kMaskIcon), w, h); break;
    }
    std::vector<Uint32> pixels(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        pixels[i] = (Uint32{coverage[i]} << 24) | 0x00FFFFFFu;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (texture == nullptr) {
        LogError(std::string("renderer: cannot create a mask texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    maskLru_.push_front({key, texture});
    masks_.emplace(key, maskLru_.begin());
    while (maskLru_.size() > std::max<std::size_t>(options_.maskCacheSize, 1)) {
        SDL_DestroyTexture(maskLru_.back().texture);
        masks_.erase(maskLru_.back().key);
        maskLru_.pop_back();
    }
    return texture;
}

PixelRect Renderer::TextPlacement(const TextCommand& text, SDL_Texture** texture) {
    const Rect& box = text.rect;
    if (text.text.empty() || !std::isfinite(box.x) || !std::isfinite(box.y) ||
        !std::isfinite(box.width) || !std::isfinite(box.height)) {
        return {};
    }
    const Vec2 fraction = AlignmentFraction(text.alignment);
    const int wrap = text.wrap ? std::max(1, static_cast<int>(std::min(box.width, 1.0e6f))) : 0;
    const TextRenderer::Label label =
        text_->GetLabel(sdl_, text.text, TextRenderer::PixelSize(text.fontSize), text.bold, wrap,
                        static_cast<int>(fraction.x * 2.0f));
    if (texture) *texture = label.texture;
    const float x = box.x + (box.width - label.width) * fraction.x;
    const float y = box.y + (box.height - label.height) * fraction.y;
    return SnapRect({x, y, static_cast<float>(label.width), static_cast<float>(label.height)});
}

PixelRect Renderer::Bounds(const DrawCommand& command) {
    PixelRect bounds;
    if (command.kind == DrawCommand::Kind::Text) {
        bounds = TextPlacement(command.text, nullptr);
    } else {
        bounds = SnapRect(command.shape.rect);
        if (!bounds.empty() && IsRotated(command.shape.rotationDegrees)) {
            bounds = RotatedBounds(bounds, command.shape.rotationDegrees);
        }
    }
    if (HasClip(command.clip)) bounds = Intersect(bounds, SnapRect(command.clip));
    return bounds;
}

std::int64_t Renderer::Draw(const DrawList& list) {
    const std::vector<DrawCommand>& commands = list.commands();
    if (!fullRedraw_ && commands == previous_) {
        lastDamage_.clear();
        lastDrawnPixels_ = 0;
        return 0;
    }
    const std::size_t n = commands.size(), m = previous_.size();
    std::vector<PixelRect> bounds(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A command equal to the one at the same place, counted from the front or the back,
        // has the same bounds; only new or changed commands are laid out again.
        if (!fullRedraw_ && i < m && previous_[i] == commands[i]) {
            bounds[i] = previousBounds_[i];
        } else if (!fullRedraw_ && i + m >= n && previous_[i + m - n] == commands[i]) {
            bounds[i] = previousBounds_[i + m - n];
        } else {
            bounds[i] = Bounds(commands[i]);
        }
    }

    const PixelRect screen{0, 0, width_, height_};
    std::vector<PixelRect> damage;
    if (fullRedraw_) {
        damage.push_back(screen);
    } else {
        damage = DiffDrawLists(previous_, previousBounds_, commands, bounds);
        for (PixelRect& r : damage) r = Intersect(r, screen);
        damage = MergeDamage(std::move(damage), kMaxDamageRects);
    }

    std::int64_t pixels = 0;
    for (const PixelRect& region : damage) {
        pixels += region.area();
        const SDL_Rect area = ToSdl(region);
        SDL_RenderSetClipRect(sdl_, &area);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, ToByte(clear_.r), ToByte(clear_.g), ToByte(clear_.b), 255);
        SDL_RenderFillRect(sdl_, &area);
        for (std::size_t i = 0; i < n; ++i) {
            if (!Intersects(bounds[i], region)) continue;
            const DrawCommand& command = commands[i];
            PixelRect clip = region;
            if (HasClip(command.clip)) clip = Intersect(clip, SnapRect(command.clip));
            if (clip.empty()) continue;
            DrawOne(command, clip);
        }
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderFlush(sdl_);

    previous_ = commands;
    previousBounds_ = std::move(bounds);
    lastDamage_ = std::move(damage);
    lastDrawnPixels_ = pixels;
    fullRedraw_ = false;
    return pixels;
}

void Renderer::DrawOne(const DrawCommand& command, const PixelRect& clip) {
    const SDL_Rect area = ToSdl(clip);
    SDL_RenderSetClipRect(sdl_, &area);
    if (command.kind == DrawCommand::Kind::Text) {
        DrawText(command.text);
    } else {
        DrawShape(command.shape);
    }
}

namespace {
void Tint(SDL_Texture* texture, const Color& c) {
    SDL_SetTextureColorMod(texture, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    SDL_SetTextureAlphaMod(texture, ToByte(c.a));
}
void FillColor(SDL_Renderer* sdl, const Color& c) {
    const Uint8 a = ToByte(c.a);
    SDL_SetRenderDrawBlendMode(sdl, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, ToByte(c.r), ToByte(c.g), ToByte(c.b), a);
}
}  // namespace

void Renderer::DrawShape(const ShapeCommand& shape) {
    const PixelRect r = SnapRect(shape.rect);
    if (r.empty() || ToByte(shape.color.a) == 0) return;
    tint_ = shape.color;
    const SDL_Rect dst = ToSdl(r);
    const bool rotated = IsRotated(shape.rotationDegrees);
    const auto copy = [&](SDL_Texture* texture) {
        Tint(texture, tint_);
        if (rotated) {
            SDL_RenderCopyEx(sdl_, texture, nullptr, &dst, shape.rotationDegrees, nullptr,
                             SDL_FLIP_NONE);
        } else {
            SDL_RenderCopy(sdl_, texture, nullptr, &dst);
        }
    };

    if (shape.icon != IconKind::None) {
        if (SDL_Texture* t = Mask(kMaskIcon + static_cast<int>(shape.icon), r.w, r.h, 0)) copy(t);
        return;
    }
    const float radius = shape.shape == ShapeKind::Circle
                             ? std::min(r.w, r.h) * 0.5f
                             : std::clamp(std::isfinite(shape.cornerRadius) ? shape.cornerRadius
                                                                            : 0.0f,
                                          0.0f, std::min(r.w, r.h) * 0.5f);
    if (rotated) {
        const int kind = shape.shape == ShapeKind::Rectangle   ? kMaskRect
                         : shape.shape == ShapeKind::Circle    ? kMaskEllipse
                                                               : kMaskRounded;
        if (SDL_Texture* t = Mask(kind, r.w, r.h, radius)) {
            copy(t);
            return;
        }
        // Too large to rotate through a mask: drawn upright rather than not at all.
    }
    switch (shape.shape) {
        case ShapeKind::Rectangle:
            FillColor(sdl_, tint_);
            SDL_RenderFillRect(sdl_, &dst);
            return;
        case ShapeKind::RoundedRectangle: DrawRoundedRect(r, radius); return;
        case ShapeKind::Circle:
            if (r.w != r.h) {
                if (SDL_Texture* t = Mask(kMaskEllipse, r.w, r.h, 0)) {
                    copy(t);
                    return;
                }
            }
            DrawRoundedRect(r, radius);
            return;
    }
}

// Nine slices: the four corners come from one small mask (shared by every rounded rectangle
// of that radius), the rest are plain fills, so any size costs the same few operations.
void Renderer::DrawRoundedRect(const PixelRect& r, float radius) {
    // Columns whose pixel centres lie left of the corner circle's centre need the mask; the
    // rest are fully covered.
    const int corner = radius > 0.5f ? static_cast<int>(std::ceil(radius - 0.5f)) : 0;
    SDL_Texture* mask = nullptr;
    const int side = static_cast<int>(std::ceil(radius));
    if (corner > 0) mask = Mask(kMaskCorners, 2 * side, 2 * side, radius);
    if (mask == nullptr) {
        FillColor(sdl_, tint_);
        const SDL_Rect all = ToSdl(r);
        SDL_RenderFillRect(sdl_, &all);
        return;
    }
    Tint(mask, tint_);
    const int c = corner, far = 2 * side - c;
    const SDL_Rect src[4] = {{0, 0, c, c}, {far, 0, c, c}, {0, far, c, c}, {far, far, c, c}};
    const SDL_Rect dst[4] = {{r.x, r.y, c, c},
                             {r.right() - c, r.y, c, c},
                             {r.x, r.bottom() - c, c, c},
                             {r.right() - c, r.bottom() - c, c, c}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(sdl_, mask, &src[i], &dst[i]);
    FillColor(sdl_, tint_);
    const SDL_Rect fills[3] = {{r.x + c, r.y, r.w - 2 * c, c},
                               {r.x, r.y + c, r.w, r.h - 2 * c},
                               {r.x + c, r.bottom() - c, r.w - 2 * c, c}};
    for (const SDL_Rect& f : fills) {
        if (f.w > 0 && f.h > 0) SDL_RenderFillRect(sdl_, &f);
    }
}

void Renderer::DrawText(const TextCommand& text) {
    if (ToByte(text.color.a) == 0) return;
    SDL_Texture* texture = nullptr;
    const PixelRect placed = TextPlacement(text, &texture);
    if (texture == nullptr || placed.empty()) return;
    Tint(texture, text.color);
    const SDL_Rect dst = ToSdl(placed);
    SDL_RenderCopy(sdl_, texture, nullptr, &dst);
}

Status Renderer::Screenshot(const std::filesystem::path& path) {
    SDL_RenderFlush(sdl_);
    if (IMG_SavePNG(surface_, path.string().c_str()) != 0) {
        return Error{"renderer: cannot write screenshot '" + path.string() + "': " +
                     IMG_GetError()};
    }
    return Status::Ok();
}

Color Renderer::ReadPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return colors::kClear;
    SDL_RenderFlush(sdl_);
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface_->format, &r, &g, &b);
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

}  // namespace engine
