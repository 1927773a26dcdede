#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameData.h"
#include "tests/support/StartupCheck.h"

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

// The game scene loaded and a Medium game started from its menu, played on past the sweep
// and the start-up check's layer.
inline void StartMediumGame(engine::Engine& engine) {
    engine.world().LoadSceneNow(scene::GameScene());
    engine.StepSeconds(0.5);
    game::MainMenu::intance->StartMediumGame();
    game::MainMenu::intance->CloseNewMenu();
    engine.StepSeconds(kStartupCheckSeconds);
}

// The back key pressed and released, a frame each.
inline void PressBack(engine::Engine& engine) {
    engine::Input::QueueKey(engine::KeyCode::Escape, true);
    engine.StepFrames(1);
    engine::Input::QueueKey(engine::KeyCode::Escape, false);
    engine.StepFrames(1);
}

}  // namespace testing_support
