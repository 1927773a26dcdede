#pragma once

#include "engine/render/RgbaImage.h"

namespace app {

// The game's icon, drawn at `size` × `size` pixels: a blue rounded square holding the nine
// boxes of a board as light tiles, the centre one picked out like a selected cell. The
// same drawing serves the window and the installed icon files. Sizes outside 1…1024 give an
// empty picture.
engine::RgbaImage DrawIcon(int size);

inline constexpr int kLargestIcon = 1024;

}  // namespace app
