#pragma once

#include <filesystem>
#include <string_view>

#include "engine/platform/Result.h"
#include "engine/ui/Picture.h"

namespace engine {

class Window;

// Writes the picture as a PNG file.
Status SavePng(const RgbaImage& image, const std::filesystem::path& path);

// The largest side DecodeImage accepts: a small file may claim a huge picture, and its pixels
// are allocated before a single one is read.
inline constexpr int kMaxDecodedSide = 4096;

// Decodes a PNG or JPEG held in memory. Anything else, a damaged file or a picture wider or
// taller than kMaxDecodedSide is an error value saying why; nothing is thrown.
Result<RgbaImage> DecodeImage(std::string_view bytes);

// The window's icon in the title bar and the task switcher. A picture that cannot be used is
// logged and the window keeps the system's default icon.
void SetWindowIcon(Window& window, const RgbaImage& image);

}  // namespace engine
