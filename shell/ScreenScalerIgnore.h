#pragma once

#include "engine/core/Behaviour.h"

namespace shell {

// Marks an object whose camera or canvas scaler the ScreenScaler leaves alone.
class ScreenScalerIgnore : public engine::Behaviour {};

}  // namespace shell
