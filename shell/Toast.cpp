#include "shell/Toast.h"

#include <cstdio>

#include "engine/platform/Log.h"

namespace shell {

void Toast::ShowMessage(std::string message, float seconds) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.2g", seconds);
    engine::Log("Toast: \"" + message + "\" for " + duration + " s");
}

}  // namespace shell
