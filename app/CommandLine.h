#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Result.h"

namespace app {

struct Options {
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> deviceId;
    std::vector<std::string> settings;  // "key=value", in the order given
    bool headless = false;
    std::optional<std::filesystem::path> script;
    bool help = false;
    bool version = false;
};

// Accepts "--flag value" and "--flag=value". An unknown flag, a missing value or a stray
// argument is an error naming it.
engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);

// The flags, then the keys of the game window.
std::string UsageText();
// "ninefold" and the version, one line.
std::string VersionText();

}  // namespace app
