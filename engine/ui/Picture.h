#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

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

// A picture the UI draws. Shared and never changed once made, so a draw command can hold it
// and two commands with the same picture compare equal by pointer.
using PicturePtr = std::shared_ptr<const RgbaImage>;

}  // namespace engine
