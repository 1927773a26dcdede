#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/platform/Result.h"

namespace engine {

class Window;

// A picture with straight (not premultiplied) alpha: four bytes a pixel, R G B A, row by row
// from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool valid() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

// Writes the picture as a PNG file.
Status SavePng(const RgbaImage& image, const std::filesystem::path& path);

// The window's icon in the title bar and the task switcher. A picture that cannot be used is
// logged and the window keeps the system's default icon.
void SetWindowIcon(Window& window, const RgbaImage& image);

}  // namespace engine
