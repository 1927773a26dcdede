#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Json.h"
#include "game/board/DataRecords.h"

namespace testing_support {

// Runs the real binary and collects its exit code and everything it printed.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Environment changes for a run: a value sets the variable, nullopt removes it.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `program` with `args` and the environment changed as given.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const Environment& environment = {}) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    Outcome run;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

inline Outcome RunNinefold(const std::vector<std::string>& args, bool withoutDisplay = false) {
    Environment environment;
    if (withoutDisplay)
        environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    return RunProgram(NINEFOLD_BINARY, args, environment);
}

// A shipped level document, e.g. "Medium/Level_0.json".
inline game::DataGame ReadLevel(const std::string& path) {
    std::ifstream in(std::string(NINEFOLD_SOURCE_ROOT) + "/assets/Resources/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::json::FromText<game::DataGame>(text.str()).value();
}

// A cell's object name, "00" … "80".
inline std::string CellName(int index) {
    char name[4];
    std::snprintf(name, sizeof name, "%02d", index);
    return name;
}

}  // namespace testing_support

using testing_support::Outcome;
using testing_support::RunNinefold;
