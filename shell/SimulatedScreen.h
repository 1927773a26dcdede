#pragma once

#include <string_view>

#include "engine/platform/Result.h"
#include "engine/ui/Geometry.h"

namespace shell {

// Reads "left,bottom,width,height" (pixels, origin at the bottom-left) into a rectangle.
// Whitespace around the numbers is allowed; a side that is not a finite number, a negative
// origin or a non-positive size is an error.
engine::Result<engine::Rect> ParseSafeAreaText(std::string_view text);

// Lets the desktop build look like a phone: display.simulated_safe_area (empty: none) becomes
// the screen's safe area and display.simulated_dpi (0: none) its density. The app calls it
// after it sets the screen from the window. Bad values are logged and leave the screen as it
// was.
void ApplySimulatedScreen();

}  // namespace shell
