#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameData.h"

namespace testing_support {

// What a test of the game scene runs over: a data folder in `dir` with its preference store,
// the shipped levels, both tutorials seen, this device's id and every endpoint on a closed
// loopback port.
inline ::testing::AssertionResult OpenGameSceneData(const std::filesystem::path& dir,
                                                    const std::string& deviceId) {
    if (auto status = OpenGameData(dir, deviceId, NINEFOLD_SOURCE_ROOT); !status.ok())
        return ::testing::AssertionFailure() << status.error();
    UseClosedLoopbackEndpoints();
    return ::testing::AssertionSuccess();
}

inline void CloseGameSceneData() {
    engine::Prefs::Close();
    engine::Device::ResetForTests();
    engine::Settings::Reset();
}

}  // namespace testing_support
