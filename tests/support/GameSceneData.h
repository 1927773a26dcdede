#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "game/board/GameManager.h"
#include "tests/support/Endpoints.h"

namespace testing_support {

// What a test of the game scene runs over: a data folder in `dir` with its preference store,
// the shipped levels, both tutorials seen, this device's id and every endpoint on a closed
// loopback port.
inline ::testing::AssertionResult OpenGameSceneData(const std::filesystem::path& dir,
                                                    const std::string& deviceId) {
    if (!engine::Application::UseDataFolder(dir / "data").ok())
        return ::testing::AssertionFailure() << "no data folder in " << dir;
    engine::Device::SetUniqueIdentifier(deviceId);
    if (!engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok())
        return ::testing::AssertionFailure() << "no preference store in " << dir;
    engine::Resources::SetRoot(std::filesystem::path(NINEFOLD_SOURCE_ROOT) / "assets/Resources");
    game::GameManager::SetTutorialDone(true);
    game::GameManager::SetFirstMistakeDone(true);
    UseClosedLoopbackEndpoints();
    return ::testing::AssertionSuccess();
}

inline void CloseGameSceneData() {
    engine::Prefs::Close();
    engine::Device::ResetForTests();
    engine::Settings::Reset();
}

}  // namespace testing_support
