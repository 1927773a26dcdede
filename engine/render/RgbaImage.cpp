#include "engine/render/RgbaImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "engine/platform/Log.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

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

}  // namespace

Status SavePng(const RgbaImage& image, const std::filesystem::path& path) {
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
