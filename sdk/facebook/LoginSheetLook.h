#pragma once

#include "engine/ui/SurfaceLook.h"

namespace sdk::facebook {

// How the login sheet looks ("card" is the sheet); its host sets it.
using LoginSheetLook = engine::SurfaceLook;

}  // namespace sdk::facebook
