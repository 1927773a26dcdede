#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Display.h"
#include "app/UiScriptScreen.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/ui/EventSystem.h"
#include "game/board/DataRecords.h"
#include "game/board/GameFlow.h"
#include "kit/DataManager.h"
#include "scene/GameScene.h"
#include "tests/app/RunBinary.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// The real game scene in a headless display under the simulated clock, over stored data that
// survives a restart: tests tap by name, press keys, wait and start the app again. A player who
// has seen both tutorials; the shipped Easy level 0 and its open cells at hand.
class HeadlessGame : public ::testing::Test {
  protected:
    explicit HeadlessGame(std::string deviceId) : deviceId_(std::move(deviceId)) {}

    TempDir dir;
    std::filesystem::path oldResources = engine::Resources::Root();
    std::unique_ptr<app::Display> display;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<app::UiScriptScreen> screen;
    game::DataGame level = ReadLevel("Easy/Level_0.json");
    std::vector<int> open;

    void SetUp() override {
        for (int i = 0; i < 81; ++i) {
            if (level.blocks[i].canEdit) open.push_back(i);
        }
        ASSERT_GT(open.size(), 5u);
        ASSERT_TRUE(OpenGameSceneData(dir.path(), deviceId_));
        kit::DataManager::Dispose();
        engine::log::SetQuiet(true);
        Launch();
    }

    void TearDown() override {
        Close();
        CloseGameSceneData();
        engine::Resources::SetRoot(oldResources);
        engine::Application::ResetQuit();
        engine::log::SetQuiet(false);
    }

    // An app start over the stored data; Close is the app killed at once.
    void Launch() {
        Boot();
        Wait(kStartupCheckSeconds);  // the start-up check's layer is gone
    }
    // The same with no frame run yet, for what the first frames show.
    void Boot() {
        Close();
        display = std::move(app::Display::CreateHeadless(540, 960, 160).value());
        engine = std::make_unique<engine::Engine>();
        display->Attach(*engine);
        engine->world().LoadSceneNow(scene::GameScene());
        screen = std::make_unique<app::UiScriptScreen>(*engine, *display);
    }
    void Close() {
        screen.reset();
        engine.reset();
        display.reset();
        kit::DataManager::Dispose();  // the next start reads the store from disk
        engine::Input::Reset();
        engine::EventSystem::Reset();
    }

    void Wait(double seconds) { engine->StepSeconds(seconds); }
    void Tap(const std::string& name) {
        const engine::Status tapped = screen->TapObject(name);
        ASSERT_TRUE(tapped.ok()) << name << ": " << tapped.error();
    }
    void Press(engine::KeyCode key) {
        engine::Input::QueueKey(key, true);
        engine->StepFrames(1);
        engine::Input::QueueKey(key, false);
        engine->StepFrames(1);
    }
    void Back() { Press(engine::KeyCode::Escape); }
    void Enter(int cell, int digit) {
        Tap(CellName(cell));
        Tap(std::to_string(digit));
    }

    bool Shown(const std::string& name) {
        const engine::GameObject* o = engine->world().Find(name);
        return o != nullptr && o->activeInHierarchy();
    }
    game::GameFlow& Flow() { return *game::GameFlow::Current(); }

  private:
    std::string deviceId_;
};

}  // namespace testing_support
