/*
 * Paints a list of drawing commands in software onto a 32-bit SDL surface and repaints just the
 * areas that differ from the frame before. Draw compares the incoming commands with a stored copy
 * to get damage rectangles; Repaint then walks the commands back to front within each rectangle
 * and hands them, with a clip, to the text or shape code. Coverage masks and resampled pictures
 * come from small least-recently-used caches. The bounds computed for a command must cover what
 * its drawing code paints, because damage and culling rest on them. A new surface discards the
 * stored frame and forces a full repaint.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/platform/Log.h"
#include "engine/render/Coverage.h"
#include "engine/render/Raster.h"

namespace engine {
namespace {

// Applies to owned and lent targets alike. At the limit a target has 16384 × 16384 pixels, 1 GiB
// at four bytes each, so byte offsets into a tightly packed surface still fit an int.
constexpr int kMaxTargetSide = 16384;
// A mask beyond this many pixels is not worth caching (and could exhaust memory for an
// absurd rectangle); such shapes take a cheaper path.
constexpr std::int64_t kMaxMaskPixels = 2048 * 2048;
// A region costs a pass over the commands besides its pixels; beyond this many the damage
// collapses into its bounding box. Enough for every cell of the board changing at once.
constexpr std::size_t kMaxDamageRects = 96;
// Pictures kept resampled at the size they are drawn: a few avatars, not a gallery.
constexpr std::size_t kScaledPictures = 8;

// The first part of a mask's cache key. An icon is stored as kMaskIcon plus its own number, so a
// new plain shape needs a value below 16 or Mask would take it for an icon. kMaskRounded and
// kMaskCorners rasterise the same shape but are cached apart.
enum MaskKind {
    kMaskRect = 0,
    kMaskRounded = 1,
    kMaskEllipse = 2,
    kMaskCorners = 3,
    kMaskIcon = 16
};

// Rounds to nearest: 0.5 gives 127.5, then 128. The range tests come first so that lround sees no
// infinity or oversized value. An alpha just under 1, such as 0.999, also becomes 255 and counts
// as opaque in Repaint.
std::uint8_t ToByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also NaN
    if (channel >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(channel * 255.0f));
}

Rgba8 ToRgba(const Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// A clip with a zero, negative or NaN side means "unclipped", not "hidden".
bool HasClip(const Rect& clip) {
    return clip.width > 0.0f && clip.height > 0.0f;
}

// Tenths of a degree in [0, 3600); 0 means upright.
int Angle10(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    // fmod keeps the value small enough for lround. The integer modulo folds an angle that rounds
    // up to a full turn: 359.96 gives 3599.6, then 3600, then 0. A negative angle is wrapped last:
    // -90 gives -900, then 2700.
    int a = static_cast<int>(std::lround(std::fmod(degrees, 360.0f) * 10.0f)) % 3600;
    return a < 0 ? a + 3600 : a;
}

PixelRect RotatedBounds(const PixelRect& r, int angle10) {
    const double a = angle10 / 10.0 * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double hw = (r.w * c + r.h * s) * 0.5, hh = (r.w * s + r.h * c) * 0.5;
    const double cx = r.x + r.w * 0.5, cy = r.y + r.h * 0.5;
    // One pixel more on each side for the anti-aliased edge.
    const int x0 = static_cast<int>(std::floor(cx - hw)) - 1;
    const int y0 = static_cast<int>(std::floor(cy - hh)) - 1;
    const int x1 = static_cast<int>(std::ceil(cx + hw)) + 1;
    const int y1 = static_cast<int>(std::ceil(cy + hh)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// SDL picks its drivers when a subsystem is initialised, so this has to run before that. Override
// priority makes the hints win over the SDL driver environment variables.
void ApplyHeadlessSdlHints() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

// Multiplying before each xor makes the order of the fields count, so a 20 × 10 mask and a 10 × 20
// one get different hashes. A field added to MaskKey is compared by its defaulted equality at
// once; adding it here as well only spreads the entries better.
std::size_t Renderer::MaskKeyHash::operator()(const MaskKey& k) const {
    std::size_t h = static_cast<std::size_t>(k.kind);
    h = h * 1000003u ^ static_cast<std::size_t>(k.w);
    h = h * 1000003u ^ static_cast<std::size_t>(k.h);
    h = h * 1000003u ^ static_cast<std::size_t>(k.radius8);
    h = h * 1000003u ^ static_cast<std::size_t>(k.angle10);
    return h;
}

// Leaves surface_ null. The factories hand the object out only after MakeTarget or Retarget has
// succeeded, so the drawing code does not test for a missing surface. The fonts are read from
// options_ because the parameter has been moved from.
Renderer::Renderer(RendererOptions options) : options_(std::move(options)) {
    text_ = std::make_unique<TextRenderer>(options_.fonts, options_.labelCacheSize);
}

Result<std::unique_ptr<Renderer>> Renderer::CreateHeadless(int width, int height,
                                                           RendererOptions options) {
    // The hints hold for the whole process and outlast this renderer.
    ApplyHeadlessSdlHints();
    return Create(width, height, std::move(options));
}

Result<std::unique_ptr<Renderer>> Renderer::Create(int width, int height, RendererOptions options) {
    std::unique_ptr<Renderer> renderer(new Renderer(std::move(options)));
    if (Status made = renderer->MakeTarget(width, height); !made) return Error{made.error()};
    return renderer;
}

Result<std::unique_ptr<Renderer>> Renderer::CreateOn(SDL_Surface* target, RendererOptions options) {
    std::unique_ptr<Renderer> renderer(new Renderer(std::move(options)));
    // If the surface is refused, the new object is destroyed while surface_ is still null, so the
    // caller's surface is not freed.
    if (Status lent = renderer->Retarget(target); !lent) return Error{lent.error()};
    return renderer;
}

// The pitch must be a multiple of 4 because Target converts it from bytes to whole pixels. The
// null tests come first, as the later ones read through both pointers.
bool Renderer::CanDrawOn(const SDL_Surface* surface) {
    return surface != nullptr && surface->format != nullptr &&
           surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch % 4 == 0 &&
           surface->w > 0 && surface->h > 0 && surface->w <= kMaxTargetSide &&
           surface->h <= kMaxTargetSide;
}

// A lent surface stays the caller's to free.
Renderer::~Renderer() {
    if (surface_ && ownsSurface_) SDL_FreeSurface(surface_);
}

Status Renderer::Retarget(SDL_Surface* target) {
    if (!CanDrawOn(target)) {
        return Error{"renderer: cannot draw on that surface (it needs 32-bit XRGB pixels)"};
    }
    // Reached only once the new surface has been accepted, so a refused call leaves the current
    // target in use. `target` must not be the surface this renderer owns, which is released here.
    if (surface_ && ownsSurface_) SDL_FreeSurface(surface_);
    surface_ = target;
    ownsSurface_ = false;
    width_ = target->w;
    height_ = target->h;
    // The stored frame describes the old surface's pixels and says nothing about the new one, so
    // it cannot serve for a comparison.
    previous_.clear();
    previousBounds_.clear();
    lastDamage_.clear();
    fullRedraw_ = true;
    return Status::Ok();
}

Status Renderer::MakeTarget(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxTargetSide || height > kMaxTargetSide) {
        return Error{"renderer: invalid target size " + std::to_string(width) + " x " +
                     std::to_string(height)};
    }
    // Allocated before the old surface is released, so a failure leaves the renderer with its
    // previous target, size and stored frame.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return Error{std::string("renderer: cannot create the target surface: ") + SDL_GetError()};
    }
    if (surface_ && ownsSurface_) SDL_FreeSurface(surface_);
    surface_ = surface;
    ownsSurface_ = true;
    width_ = width;
    height_ = height;
    // Gives Screenshot and ReadPixel defined content before the first Draw.
    SDL_FillRect(
        surface_, nullptr,
        SDL_MapRGB(surface_->format, ToByte(clear_.r), ToByte(clear_.g), ToByte(clear_.b)));
    previous_.clear();
    previousBounds_.clear();
    lastDamage_.clear();
    fullRedraw_ = true;
    return Status::Ok();
}

Status Renderer::Resize(int width, int height) {
    // An owned target of the same size keeps its pixels and triggers no repaint. A renderer on a
    // lent surface goes on to MakeTarget even at the same size, and from then on draws into a
    // surface of its own.
    if (ownsSurface_ && width == width_ && height == height_) return Status::Ok();
    return MakeTarget(width, height);
}

void Renderer::SetClearColor(Color color) {
    if (color == clear_) return;
    clear_ = color;
    // The clear colour can show through anywhere, and comparing commands would not reveal the
    // change.
    fullRedraw_ = true;
}

// Looks a mask up or rasterises it. Hits and new entries go to the front of maskLru_, so the back
// is the least recently used. The returned pointer lasts until a later call evicts its entry, so
// use it before asking for further masks.
const Renderer::MaskEntry* Renderer::Mask(int kind, int w, int h, float radius, float degrees) {
    if (w <= 0 || h <= 0) return nullptr;
    const int angle10 = Angle10(degrees);
    const PixelRect out =
        angle10 == 0 ? PixelRect{0, 0, w, h} : RotatedBounds({0, 0, w, h}, angle10);
    // The rotated size is what counts: 1500 × 1500 fits upright, but at 45 degrees it needs 2124 ×
    // 2124 = 4,511,376 pixels, above the limit of 4,194,304. The product is taken in 64 bits so
    // that it cannot overflow an int.
    if (std::int64_t{out.w} * out.h > kMaxMaskPixels) {
        if (!reportedHugeMask_) {
            LogError("renderer: a " + std::to_string(w) + " x " + std::to_string(h) +
                     " shape is too large for a mask; drawn without anti-aliasing");
            reportedHugeMask_ = true;
        }
        return nullptr;
    }
    // Radii are kept in eighths of a pixel so that nearly equal ones share a mask: 5.3 becomes 42,
    // and the mask is rasterised with 42 / 8 = 5.25. Clamping first keeps the conversion to int in
    // range.
    const int radius8 = std::isfinite(radius)
                            ? static_cast<int>(std::lround(std::clamp(radius, 0.0f, 1.0e6f) * 8))
                            : 0;
    const MaskKey key{kind, w, h, radius8, angle10};
    if (auto it = masks_.find(key); it != masks_.end()) {
        // splice relinks the node without moving it, so the iterator held in masks_ stays valid.
        maskLru_.splice(maskLru_.begin(), maskLru_, it->second);
        return &*it->second;
    }
    const float r = radius8 / 8.0f;
    const ShapeKind shape = kind == kMaskRect      ? ShapeKind::Rectangle
                            : kind == kMaskEllipse ? ShapeKind::Circle
                                                   : ShapeKind::RoundedRectangle;
    const IconKind icon =
        kind >= kMaskIcon ? static_cast<IconKind>(kind - kMaskIcon) : IconKind::None;
    std::vector<std::uint8_t> coverage;
    if (angle10 != 0) {
        // The last two arguments are the shape's centre in mask coordinates. For a 10 × 10 shape
        // at 45 degrees out.x is -4, so the centre lies at 5 + 4 = 9, the middle of the 18-pixel
        // mask.
        coverage = RotatedCoverage(shape, icon, w, h, r, angle10 / 10.0f, out.w, out.h,
                                   w * 0.5f - out.x, h * 0.5f - out.y);
    } else if (icon != IconKind::None) {
        coverage = IconCoverage(icon, w, h);
    } else {
        coverage = ShapeCoverage(shape, w, h, r);
    }
    maskLru_.push_front({key, out.w, out.h, std::move(coverage)});
    masks_.emplace(key, maskLru_.begin());
    // At least one entry is kept, even with a cache size of 0, because the one just added is
    // returned below. The index entry is erased first, since its key is read from the list node
    // about to go.
    while (maskLru_.size() > std::max<std::size_t>(options_.maskCacheSize, 1)) {
        masks_.erase(maskLru_.back().key);
        maskLru_.pop_back();
    }
    return &maskLru_.front();
}

// Lays the text out and returns where its label lands, unclipped. Bounds and DrawText both use it,
// which keeps the damaged area and the painted area the same. An empty text or a non-finite box
// gives an empty rectangle and leaves `out` untouched.
PixelRect Renderer::TextPlacement(const TextCommand& text, TextRenderer::Label* out) {
    const Rect& box = text.rect;
    if (text.text.empty() || !std::isfinite(box.x) || !std::isfinite(box.y) ||
        !std::isfinite(box.width) || !std::isfinite(box.height)) {
        return {};
    }
    const Vec2 fraction = AlignmentFraction(text.alignment);
    // 0 stands for no wrapping, so a wrapped box narrower than one pixel is raised to 1. The upper
    // cap keeps the conversion from float in range.
    const int wrap = text.wrap ? std::max(1, static_cast<int>(std::min(box.width, 1.0e6f))) : 0;
    const TextRenderer::Label label =
        text_->GetLabel(text.text, TextRenderer::PixelSize(text.fontSize), text.bold, wrap,
                        static_cast<int>(fraction.x * 2.0f));
    if (out) *out = label;
    // The spare width is shared out by alignment and may be negative: a 70-pixel label centred in
    // a 50-pixel box at x = 100 starts at 100 - 20 × 0.5 = 90, overhanging equally on both sides.
    const float x = box.x + (box.width - label.width) * fraction.x;
    const float y = box.y + (box.height - label.height) * fraction.y;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), label.width,
            label.height};
}

// The pixels a command may touch, with its own clip applied but not yet cut to the screen. Repaint
// skips a command whose bounds miss a region, so bounds that are too small would leave stale or
// missing pixels.
PixelRect Renderer::Bounds(const DrawCommand& command) {
    PixelRect bounds;
    if (command.kind == DrawCommand::Kind::None) return bounds;
    if (command.kind == DrawCommand::Kind::Text) {
        bounds = TextPlacement(command.text, nullptr);
    } else {
        bounds = SnapRect(command.shape.rect);
        const int angle10 = Angle10(command.shape.rotationDegrees);
        if (!bounds.empty() && angle10 != 0) bounds = RotatedBounds(bounds, angle10);
    }
    if (HasClip(command.clip)) bounds = Intersect(bounds, SnapRect(command.clip));
    return bounds;
}

// Tries the cheap ways to find the damage first: an unchanged version, then a list of rewritten
// indices, then plain equality, and last a full comparison. Whichever branch runs, previous_ and
// previousBounds_ must describe the new list afterwards, because Repaint draws from them.
std::int64_t Renderer::Draw(const DrawList& list) {
    const std::vector<DrawCommand>& commands = list.commands();
    const PixelRect screen{0, 0, width_, height_};
    const bool sameList =
        !fullRedraw_ && list.id() == drawnList_ && commands.size() == previous_.size();
    std::vector<PixelRect> damage;
    // The changed indices are used for a step of exactly one version. After a larger gap they
    // might not cover every change since the last Draw, so the commands are compared instead.
    if (sameList && list.version() == drawnVersion_) {
        // The list has not changed since it was drawn.
    } else if (sameList && !list.rebuilt() && list.version() == drawnVersion_ + 1) {
        // Rewritten in place: only the rewritten commands can damage, each at its old and new
        // bounds.
        for (std::size_t i : list.changedIndices()) {
            // An index listed twice does no harm: the first visit stores the new command, so the
            // second finds it equal.
            if (i >= commands.size() || previous_[i] == commands[i]) continue;
            // The old bounds must be recorded before the next line overwrites them, or a moved
            // item would leave its former image behind.
            damage.push_back(previousBounds_[i]);
            previousBounds_[i] = Bounds(commands[i]);
            previous_[i] = commands[i];
            damage.push_back(previousBounds_[i]);
        }
    } else if (!fullRedraw_ && commands == previous_) {
        // Another list, or a rebuilt one, with the same commands.
    } else {
        const std::size_t n = commands.size(), m = previous_.size();
        std::vector<PixelRect> bounds(n);
        for (std::size_t i = 0; i < n; ++i) {
            // A command equal to the one at the same place, counted from the front or the
            // back, has the same bounds; only new or changed commands are laid out again.
            if (!fullRedraw_ && i < m && previous_[i] == commands[i]) {
                bounds[i] = previousBounds_[i];
            } else if (!fullRedraw_ && i + m >= n && previous_[i + m - n] == commands[i]) {
                // Matches from the back. With 5 commands now and 4 before, one inserted at the
                // front, command 1 lines up with old command 1 + 4 - 5 = 0. The test i + m >= n
                // keeps this index from going below zero.
                bounds[i] = previousBounds_[i + m - n];
            } else {
                bounds[i] = Bounds(commands[i]);
            }
        }
        if (fullRedraw_) {
            damage.push_back(screen);
        } else {
            damage = DiffDrawLists(previous_, previousBounds_, commands, bounds);
        }
        // Replaced only after DiffDrawLists has read the old commands and bounds.
        previous_ = commands;
        previousBounds_ = std::move(bounds);
    }
    drawnList_ = list.id();
    drawnVersion_ = list.version();
    fullRedraw_ = false;
    // Cutting to the screen before merging keeps off-screen parts from inflating a merged box. It
    // also keeps the painting inside the surface, since every clip passed on by Repaint lies
    // within one of these regions.
    for (PixelRect& r : damage) r = Intersect(r, screen);
    damage = MergeDamage(std::move(damage), kMaxDamageRects);
    lastDrawnPixels_ = Repaint(previous_, previousBounds_, damage);
    lastDamage_ = std::move(damage);
    return lastDrawnPixels_;
}

std::int64_t Renderer::Repaint(const std::vector<DrawCommand>& commands,
                               const std::vector<PixelRect>& bounds,
                               const std::vector<PixelRect>& damage) {
    if (damage.empty()) return 0;
    // The lock comes before Target, because the pixel pointer of a surface that needs locking may
    // be used only while it is locked.
    const bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
    const PixelView target = Target();
    Rgba8 clear = ToRgba(clear_);
    // A translucent clear colour would blend with the old pixels instead of replacing them.
    clear.a = 255;
    const std::size_t n = commands.size();
    std::int64_t pixels = 0;
    for (const PixelRect& region : damage) {
        pixels += region.area();
        // Whatever lies under the topmost opaque rectangle covering the whole region is
        // hidden: start there and skip the clear (a full-screen background costs one fill).
        const auto covers = [&](std::size_t i) {
            // bounds[i] already includes the command's clip, so a clipped rectangle counts only
            // for the part it paints. Icons, pictures, rounded shapes and rotated boxes are left
            // out because they can leave pixels partly uncovered.
            const DrawCommand& c = commands[i];
            return c.kind == DrawCommand::Kind::Shape && c.shape.shape == ShapeKind::Rectangle &&
                   c.shape.icon == IconKind::None && c.shape.picture == nullptr &&
                   ToByte(c.shape.color.a) == 255 && Angle10(c.shape.rotationDegrees) == 0 &&
                   Intersect(bounds[i], region) == region;
        };
        // n means that no covering rectangle was found. With 10 commands of which number 7 covers
        // the region, only 7, 8 and 9 are considered below.
        std::size_t first = n;
        for (std::size_t i = n; i-- > 0;) {
            if (covers(i)) {
                first = i;
                break;
            }
        }
        if (first == n) {
            first = 0;
            FillRect(target, region, clear);
        }
        for (std::size_t i = first; i < n; ++i) {
            if (!Intersects(bounds[i], region)) continue;
            const DrawCommand& command = commands[i];
            PixelRect clip = region;
            // The bounds test above only tells whether the command touches the region; the drawing
            // calls place the whole item and rely on this clip to cut it.
            if (HasClip(command.clip)) clip = Intersect(clip, SnapRect(command.clip));
            if (clip.empty()) continue;
            if (command.kind == DrawCommand::Kind::Text) {
                DrawText(command.text, clip);
            } else {
                DrawShape(command.shape, clip);
            }
        }
    }
    if (locked) SDL_UnlockSurface(surface_);
    return pixels;
}

// Built afresh on each call because the surface can be replaced. SDL's pitch is in bytes and may
// include padding: 4096 bytes make a row stride of 1024 pixels, whatever the width.
PixelView Renderer::Target() const {
    return {static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4, width_, height_};
}

void Renderer::DrawShape(const ShapeCommand& shape, const PixelRect& clip) {
    const PixelRect r = SnapRect(shape.rect);
    const Rgba8 color = ToRgba(shape.color);
    if (r.empty() || color.a == 0) return;
    const PixelView target = Target();
    const int angle10 = Angle10(shape.rotationDegrees);
    // Half the shorter side is the upper limit, so opposite corners cannot overlap: a 40 × 10 box
    // asking for 20 gets 5. A non-finite corner radius counts as 0.
    const float radius =
        shape.shape == ShapeKind::Circle
            ? std::min(r.w, r.h) * 0.5f
            : std::clamp(std::isfinite(shape.cornerRadius) ? shape.cornerRadius : 0.0f, 0.0f,
                         std::min(r.w, r.h) * 0.5f);
    // Returns false when there is no mask, which lets the plain shapes below fall back to another
    // way of drawing.
    const auto blend = [&](const MaskEntry* mask) {
        if (mask == nullptr) return false;
        const PixelRect at = angle10 == 0 ? r : RotatedBounds(r, angle10);
        BlendMask(target, mask->coverage.data(), mask->w, mask->h, at.x, at.y, clip, color);
        return true;
    };

    // An icon takes precedence over a picture, and a picture over the plain shape. The result of
    // blend is ignored here, so an icon too large for a mask is not drawn at all.
    if (shape.icon != IconKind::None) {
        blend(Mask(kMaskIcon + static_cast<int>(shape.icon), r.w, r.h, 0, shape.rotationDegrees));
        return;
    }
    if (shape.picture != nullptr) {
        DrawPicture(shape, r, radius, clip);
        return;
    }
    if (angle10 != 0) {
        const int kind = shape.shape == ShapeKind::Rectangle ? kMaskRect
                         : shape.shape == ShapeKind::Circle  ? kMaskEllipse
                                                             : kMaskRounded;
        if (blend(Mask(kind, r.w, r.h, radius, shape.rotationDegrees))) return;
        // Too large to rotate through a mask: drawn upright rather than not at all.
    }
    switch (shape.shape) {
        case ShapeKind::Rectangle:
            FillRect(target, Intersect(r, clip), color);
            return;
        case ShapeKind::RoundedRectangle:
            DrawRoundedRect(r, radius, clip, color);
            return;
        case ShapeKind::Circle:
            // Unequal sides make an ellipse, which nine slices cannot form. If its mask is
            // refused, a 100 × 60 one is drawn as a rounded rectangle of radius 30, a pill. Equal
            // sides go straight to the slices.
            if (r.w != r.h && blend(Mask(kMaskEllipse, r.w, r.h, 0))) return;
            DrawRoundedRect(r, radius, clip, color);
            return;
    }
}

// Nine slices: the four corners come from one small mask (shared by every rounded rectangle
// of that radius), the rest are plain fills, so any size costs the same few operations.
void Renderer::DrawRoundedRect(const PixelRect& r, float radius, const PixelRect& clip,
                               Rgba8 color) {
    const PixelView target = Target();
    // Columns whose pixel centres lie left of the corner circle's centre need coverage; the
    // rest of the box is fully covered.
    const int corner = radius > 0.5f ? static_cast<int>(std::ceil(radius - 0.5f)) : 0;
    // Rounded up separately from `corner`, so the two can differ: radius 4.4 gives corner =
    // ceil(3.9) = 4 but side = 5, hence a 10 × 10 mask of which 4 × 4 pixels are used per corner.
    const int side = static_cast<int>(std::ceil(radius));
    const MaskEntry* mask = corner > 0 ? Mask(kMaskCorners, 2 * side, 2 * side, radius) : nullptr;
    if (mask == nullptr) {
        FillRect(target, Intersect(r, clip), color);
        return;
    }
    const int c = corner;
    // The mask is a 2·side square rounded rectangle; each corner of the box shows one of its
    // corners, placed so that the quadrant lands on the box's corner.
    const struct {
        int maskX, maskY;
        PixelRect area;
    } corners[4] = {
        {r.x, r.y, {r.x, r.y, c, c}},
        {r.right() - 2 * side, r.y, {r.right() - c, r.y, c, c}},
        {r.x, r.bottom() - 2 * side, {r.x, r.bottom() - c, c, c}},
        {r.right() - 2 * side, r.bottom() - 2 * side, {r.right() - c, r.bottom() - c, c, c}},
    };
    // Clipping to k.area hides the rest of the mask, which would otherwise paint over the
    // neighbouring slices.
    for (const auto& k : corners) {
        BlendMask(target, mask->coverage.data(), mask->w, mask->h, k.maskX, k.maskY,
                  Intersect(clip, k.area), color);
    }
    // The three fills and four corners do not overlap, so a translucent colour is blended once per
    // pixel. For a 20 × 10 box with c = 4 they cover 12 × 4, 20 × 2, 12 × 4 and four times 4 × 4:
    // 48 + 40 + 48 + 64 = 200 pixels, the whole box.
    FillRect(target, Intersect(clip, {r.x + c, r.y, r.w - 2 * c, c}), color);
    FillRect(target, Intersect(clip, {r.x, r.y + c, r.w, r.h - 2 * c}), color);
    FillRect(target, Intersect(clip, {r.x + c, r.bottom() - c, r.w - 2 * c, c}), color);
}

// Picture, width and height must all match, so one picture drawn at two sizes takes two entries.
// The result points into the cache and lasts until its entry is evicted.
const Renderer::ScaledPicture* Renderer::Scaled(const PicturePtr& picture, int w, int h) {
    if (std::int64_t{w} * h > kMaxMaskPixels) return nullptr;
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        if (it->picture == picture && it->w == w && it->h == h) {
            pictures_.splice(pictures_.begin(), pictures_, it);
            return &pictures_.front();
        }
    }
    std::vector<std::uint8_t> pixels = ResamplePicture(*picture, w, h);
    // An empty result is not cached, so the next draw tries to resample again.
    if (pixels.empty()) return nullptr;
    pictures_.push_front({picture, w, h, std::move(pixels)});
    if (pictures_.size() > kScaledPictures) pictures_.pop_back();
    return &pictures_.front();
}

// Upright, through the shape's own coverage so a round avatar has the same soft edge as a
// flat disc of that size.
void Renderer::DrawPicture(const ShapeCommand& shape, const PixelRect& r, float radius,
                           const PixelRect& clip) {
    const ScaledPicture* scaled = Scaled(shape.picture, r.w, r.h);
    if (scaled == nullptr) {
        // The flag is shared with Mask: one message per renderer, whether for a shape or a
        // picture, rather than one on every repaint.
        if (!reportedHugeMask_) {
            LogError("renderer: a " + std::to_string(r.w) + " x " + std::to_string(r.h) +
                     " picture is too large to draw");
            reportedHugeMask_ = true;
        }
        return;
    }
    // Stays null for a plain rectangle or a zero radius, which draws the picture with square
    // edges. Scaled has already applied the same pixel limit, so Mask does not refuse the size
    // here.
    const MaskEntry* mask = nullptr;
    if (shape.shape == ShapeKind::Circle) {
        mask = Mask(kMaskEllipse, r.w, r.h, 0);
    } else if (shape.shape == ShapeKind::RoundedRectangle && radius > 0.0f) {
        mask = Mask(kMaskRounded, r.w, r.h, radius);
    }
    // The shape's colour acts as a tint: opaque white leaves the picture unchanged, and a lower
    // alpha fades it.
    BlendPicture(Target(), scaled->pixels.data(), r.w, r.h, r.x, r.y,
                 mask != nullptr ? mask->coverage.data() : nullptr, clip, ToRgba(shape.color));
}

void Renderer::DrawText(const TextCommand& text, const PixelRect& clip) {
    const Rgba8 color = ToRgba(text.color);
    // Invisible text is dropped before the label lookup.
    if (color.a == 0) return;
    TextRenderer::Label label;
    const PixelRect placed = TextPlacement(text, &label);
    if (label.alpha == nullptr || placed.empty()) return;
    const PixelView target = Target();
    BlendMask(target, label.alpha, label.width, label.height, placed.x, placed.y, clip, color);
}

// Saves the surface as it stands, without drawing pending changes first; call Draw beforehand to
// capture a new list.
Status Renderer::Screenshot(const std::filesystem::path& path) {
    if (IMG_SavePNG(surface_, path.string().c_str()) != 0) {
        return Error{"renderer: cannot write screenshot '" + path.string() +
                     "': " + IMG_GetError()};
    }
    return Status::Ok();
}

Color Renderer::ReadPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return colors::kClear;
    // Here the pitch is in bytes, so the row is found through a byte pointer before the pixel is
    // read as 32 bits.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface_->format, &r, &g, &b);
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

}  // namespace engine
