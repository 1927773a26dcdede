#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/board/DataRecords.h"
#include "tests/support/CellName.h"
#include "tests/support/Endpoints.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"

namespace testing_support {

// Runs the game. Every endpoint setting the arguments leave alone points at a closed loopback
// port, so a run never reaches a host outside this machine.
inline Outcome RunNinefold(const std::vector<std::string>& args, bool withoutDisplay = false) {
    Environment environment;
    if (withoutDisplay)
        environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    return RunProgram(NINEFOLD_BINARY, WithClosedLoopbackEndpoints(args), environment);
}

// A shipped level document, e.g. "Medium/Level_0.json".
inline game::DataGame ReadLevel(const std::string& path) {
    const std::string text =
        ReadFile(std::filesystem::path(NINEFOLD_SOURCE_ROOT) / "assets/Resources" / path);
    return engine::json::FromText<game::DataGame>(text).value();
}

// Opens the preference store a run keeps in `dataDir`, works on it and closes it again, so
// the next run finds it as it was left.
template <class Work>
auto WithStoredPrefs(const std::filesystem::path& dataDir, Work work) {
    const engine::Status opened = engine::Prefs::Open(dataDir / "prefs.sqlite");
    EXPECT_TRUE(opened.ok()) << opened.error();
    auto done = work();
    engine::Prefs::Close();
    return done;
}

}  // namespace testing_support

using testing_support::Outcome;
using testing_support::RunNinefold;
