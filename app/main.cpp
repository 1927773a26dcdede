/*
 * Turns the command line into options and ends early on a parse error, help or version; otherwise
 * the exit code is whatever app::Run returns.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/platform/StartupTrace.h"

int main(int argc, char** argv) {
    engine::startup::Mark("main");
    const std::vector<std::string> args(argv + 1, argv + argc);
    engine::Result<app::Options> options = app::ParseCommandLine(args);
    if (!options) {
        std::fprintf(stderr, "ninefold: %s (see --help)\n", options.error().c_str());
        return app::kExitUsage;
    }
    // Tested before version, so with both flags set only the usage text is printed.
    if (options->help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return app::kExitOk;
    }
    if (options->version) {
        std::fputs(app::VersionText().c_str(), stdout);
        return app::kExitOk;
    }
    return app::Run(*options);
}
