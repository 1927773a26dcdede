/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pixels, and lends such pixels to SDL to save
 * them as a PNG or set them as a window icon. Decoding runs from cheap checks to costly work: file
 * length, signature, the size the header claims, and only then the SDL_image decoder, whose result
 * must match that claim. Saving and the icon both go through a temporary surface that borrows the
 * picture's pixels. Failures come back as error values, or as a log line for the icon.
 */
#include "engine/render/RgbaImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// Lets unique_ptr release surfaces through SDL on each return path. For a surface made by Wrap
// this frees just the surface header, as SDL leaves caller-supplied pixels alone.
struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A surface over the picture's own pixels (no copy); it must not outlive `image`.
SurfacePtr Wrap(const RgbaImage& image) {
    if (!image.valid()) return nullptr;
    // SDL only reads through this pointer for saving and for the icon.
    void* pixels = const_cast<std::uint8_t*>(image.pixels.data());
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels, image.width, image.height, 32,
                                                         image.width * 4, SDL_PIXELFORMAT_RGBA32));
}

// 64-bit sides hold a full 32-bit PNG field: 0xFFFFFFFF stays 4294967295 and fails the upper limit
// instead of turning negative.
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The caller must have checked that `at + count` lies inside `bytes`. Bytes 01 00 give 1 << 8 | 0
// = 256; the cast to unsigned stops a byte such as 0xFF from sign-extending over the earlier ones.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int k = 0; k < count; ++k) value = value << 8 | static_cast<std::uint8_t>(bytes[at + k]);
    return value;
}

bool IsPng(std::string_view bytes) {
    return bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
}

bool IsJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF");
}

// The size the header claims: the IHDR chunk, which a PNG must begin with.
std::optional<Size> PngSize(std::string_view bytes) {
    // 24 bytes reach the end of the height: signature 8, chunk length 4, chunk type 4, width 4,
    // height 4.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    return Size{BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4)};
}

// The size in the first start-of-frame segment, found by walking the segments before it.
std::optional<Size> JpegSize(std::string_view bytes) {
    // Starts after the two-byte start-of-image marker; the loop condition keeps the marker and its
    // length field readable.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[at]) != 0xFF) return std::nullopt;
        const std::uint8_t marker = static_cast<std::uint8_t>(bytes[at + 1]);
        if (marker == 0xFF) {  // fill byte
            // Steps one byte, not two, because the second 0xFF may itself begin the marker: FF FF
            // C0 is read again as FF C0.
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // no length
            at += 2;
            continue;
        }
        const std::uint32_t length = BigEndian(bytes, at + 2, 2);
        // C4, C8 and CC sit inside the frame range but are not frames (C4 holds Huffman tables),
        // so their bytes must not be read as a size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length (2), precision (1), height (2) and width (2) make the 7 bytes needed. Height
            // comes before width, and the last byte read is at + 8.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            return Size{BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2)};
        }
        if (length < 2) return std::nullopt;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

Result<RgbaImage> DecodeImage(std::string_view bytes) {
    constexpr std::size_t kMaxFileBytes = 64u << 20;  // SDL reads memory through an int size
    if (bytes.size() > kMaxFileBytes) return Error{"a picture file over 64 MB"};
    const bool png = IsPng(bytes);
    if (!png && !IsJpeg(bytes)) return Error{"not a PNG or JPEG picture"};
    const std::optional<Size> size = png ? PngSize(bytes) : JpegSize(bytes);
    if (!size) return Error{std::string("a damaged ") + (png ? "PNG" : "JPEG") + " header"};
    if (size->width < 1 || size->height < 1 || size->width > kMaxDecodedSide ||
        size->height > kMaxDecodedSide) {
        return Error{"a picture of " + std::to_string(size->width) + " x " +
                     std::to_string(size->height) + " pixels (at most " +
                     std::to_string(kMaxDecodedSide) + " a side)"};
    }
    // The stream reads `bytes` in place, so they must stay alive until it is closed. The size cap
    // above keeps the cast within int.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return Error{std::string("cannot read the picture: ") + SDL_GetError()};
    // The format's own decoder alone: the library's general loader would hand bytes its JPEG
    // test refuses to its other decoders (a vector drawing anywhere in them, for one).
    SurfacePtr decoded(png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
    // The single-format loaders leave the stream open, so it is closed here before the result is
    // tested, covering success and failure alike.
    SDL_RWclose(rw);
    if (decoded == nullptr) return Error{std::string("cannot decode: ") + IMG_GetError()};
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (rgba == nullptr) return Error{std::string("cannot convert: ") + SDL_GetError()};
    // The side limit was checked against the header's numbers, so a decoder that found other ones
    // is refused.
    if (rgba->w != size->width || rgba->h != size->height) {
        return Error{"the picture's size differs from its header"};
    }
    RgbaImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    const bool locked = SDL_MUSTLOCK(rgba.get()) && SDL_LockSurface(rgba.get()) == 0;
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // Copies row by row because SDL may pad its rows (`pitch`), while the picture's rows are
    // exactly width * 4 bytes.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + y * row,
                    source + static_cast<std::size_t>(y) * rgba->pitch, row);
    if (locked) SDL_UnlockSurface(rgba.get());
    return image;
}

Status SavePng(const RgbaImage& image, const std::filesystem::path& path) {
    // Tested before Wrap, so that a null surface below can only mean SDL failed and SDL_GetError()
    // has the reason.
    if (!image.valid()) {
        return Error{"cannot write '" + path.string() + "': the picture has no pixels"};
    }
    SurfacePtr surface = Wrap(image);
    if (surface == nullptr) {
        return Error{"cannot write '" + path.string() + "': " + SDL_GetError()};
    }
    if (IMG_SavePNG(surface.get(), path.string().c_str()) != 0) {
        return Error{"cannot write '" + path.string() + "': " + IMG_GetError()};
    }
    return Status::Ok();
}

void SetWindowIcon(Window& window, const RgbaImage& image) {
    SurfacePtr surface = Wrap(image);
    if (surface == nullptr) {
        LogError(std::string("window: no icon (") +
                 (image.valid() ? SDL_GetError() : "the picture has no pixels") + ")");
        return;
    }
    // SDL copies the pixels, so the surface may go right after.
    SDL_SetWindowIcon(window.sdlWindow(), surface.get());
}

}  // namespace engine
