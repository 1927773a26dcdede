#pragma once

#include <filesystem>

#include "app/CommandLine.h"

namespace app {

// Exit codes of the binary.
enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// Where config/ and assets/ are: $NINEFOLD_ROOT, else the nearest folder above the binary
// that holds config/settings.json, else the source tree the binary was built from.
std::filesystem::path FindInstallRoot();

// Starts everything the game needs (settings, data folder, log, device, preferences,
// resources, HTTP), runs the window or the headless script, and shuts down cleanly.
int Run(const Options& options);

}  // namespace app
