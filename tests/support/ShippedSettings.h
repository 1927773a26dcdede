#pragma once

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Result.h"
#include "engine/platform/Settings.h"

namespace testing_support {

// The deployment settings file the game ships with.
inline std::filesystem::path ShippedSettingsFile() {
    return std::filesystem::path(NINEFOLD_SOURCE_ROOT) / "config" / "settings.json";
}

// Loads the shipped settings in place of those loaded now.
inline engine::Status LoadShippedSettings() {
    return engine::Settings::LoadFile(ShippedSettingsFile());
}

// The shipped settings as the document they are written in.
inline nlohmann::json ShippedSettingsJson() {
    std::ifstream in(ShippedSettingsFile());
    return nlohmann::json::parse(in);
}

}  // namespace testing_support
