#pragma once

#include <filesystem>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Result.h"
#include "game/board/GameManager.h"

namespace testing_support {

// What the game scene runs over in a test or a bench: a data folder in `dir` with its
// preference store, the levels shipped under `sourceRoot`, this device's id and a player past
// both tutorials, so nothing covers the board. Settings are left to the caller.
inline engine::Status OpenGameData(const std::filesystem::path& dir, const std::string& deviceId,
                                   const std::filesystem::path& sourceRoot) {
    if (auto status = engine::Application::UseDataFolder(dir / "data"); !status.ok()) {
        return engine::Error{"no data folder in " + dir.string() + ": " + status.error()};
    }
    engine::Device::SetUniqueIdentifier(deviceId);
    if (auto status = engine::Prefs::Open(dir / "data" / "prefs.sqlite"); !status.ok()) {
        return engine::Error{"no preference store in " + dir.string() + ": " + status.error()};
    }
    engine::Resources::SetRoot(sourceRoot / "assets/Resources");
    game::GameManager::SetTutorialDone(true);
    game::GameManager::SetFirstMistakeDone(true);
    return engine::Status::Ok();
}

}  // namespace testing_support
