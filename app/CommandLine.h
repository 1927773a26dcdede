#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Result.h"
#include "game/board/DataRecords.h"

namespace app {

struct Options {
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> deviceId;
    std::vector<std::string> settings;  // "key=value", in the order given
    bool headless = false;
    std::optional<std::filesystem::path> script;
    // A puzzle to play at start: read and proven unique by the parser, so start-up only puts
    // it on the board.
    std::optional<game::DataGame> puzzle;
    bool help = false;
    bool version = false;
};

// Accepts "--flag value" and "--flag=value". An unknown flag, a missing value, a stray
// argument or a --puzzle that is not a puzzle with one solution is an error naming it.
engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);

// The flags, then the keys of the game window.
std::string UsageText();
// "ninefold" and the version, one line.
std::string VersionText();

}  // namespace app
