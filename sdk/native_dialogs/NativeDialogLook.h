#pragma once

#include "engine/ui/SurfaceLook.h"

namespace sdk::native_dialogs {

// How the platform's dialogs look; their host sets it.
using NativeDialogLook = engine::SurfaceLook;

}  // namespace sdk::native_dialogs
