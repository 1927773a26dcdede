/*
 * Starts the program, runs it either in a window or headless, and shuts its services down. Run
 * finds the install root, loads the settings, applies the command-line overrides, then prepares
 * the data folder, log, preferences, resources and network before handing over to RunWindow or
 * RunHeadless. Both build a display and an engine, load the start scene and return an exit code.
 * The settings come first because later steps read names and sizes from them.
 */
#include "app/App.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/Display.h"
#include "app/HeadlessScript.h"
#include "app/UiScriptScreen.h"
#include "app/VideoStartEnvironment.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/platform/StartupTrace.h"
#include "engine/render/SdlFrameDriver.h"
#include "engine/render/Window.h"
#include "game/board/SharedPuzzles.h"
#include "ninefold/Version.h"
#include "scene/DemoScene.h"
#include "scene/GameScene.h"
#include "sdk/mediation/AdsDemo.h"
#include "shell/CUtils.h"
#include "shell/SimulatedScreen.h"

#ifndef NINEFOLD_SOURCE_ROOT
// With this default the last resort is the current working directory.
#define NINEFOLD_SOURCE_ROOT "."
#endif

namespace app {
namespace {

namespace fs = std::filesystem;

// Uses stderr, which works before the log file is attached.
void Fail(const std::string& message) {
    std::fprintf(stderr, "ninefold: %s\n", message.c_str());
}

bool LooksLikeRoot(const fs::path& dir) {
    // With an error_code, a missing or unreadable folder gives false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(dir / "config" / "settings.json", ec);
}

// The game, or the toolkit's demo scene (setting app.scene = "demo"); scene loads by index
// (the fader's) reach the same list.
engine::Scene StartScene() {
    engine::Scene start = engine::Settings::GetString("app.scene", "game") == "demo"
                              ? scene::DemoScene()
                              : scene::GameScene();
    shell::CUtils::SetScenes({start});
    return start;
}

int RunHeadlessScript(engine::Engine& engine, Display& display, const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        Fail("cannot read the script " + file.string());
        return kExitFailure;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The whole script is parsed before any command runs, so a syntax error stops it with no step
    // taken.
    engine::Result<std::vector<ScriptCommand>> commands = ParseScript(text.str());
    if (!commands) {
        Fail(file.string() + ": " + commands.error());
        return kExitFailure;
    }
    UiScriptScreen screen(engine, display);
    engine::Status status = RunScript(*commands, engine, screen, file.string());
    if (!status) {
        Fail(status.error());
        return kExitFailure;
    }
    return kExitOk;
}

// No window, a simulated clock, and the script (or one frame without one).
int RunHeadless(const Options& options) {
    using engine::Settings;
    auto display = Display::CreateHeadless(
        Settings::GetInt("display.headless_width", 1080),
        Settings::GetInt("display.headless_height", 1920),
        static_cast<float>(Settings::GetDouble("display.headless_dpi", 420)));
    if (!display) {
        Fail("cannot start the headless display: " + display.error());
        return kExitFailure;
    }
    shell::ApplySimulatedScreen();
    // Declared after the display, so it is destroyed before the display it is attached to.
    engine::Engine engine(std::make_unique<engine::SimulatedClock>());
    (*display)->Attach(engine);
    engine.world().LoadSceneNow(StartScene());
    engine::startup::Mark("scene built");
    sdk::mediation::StartDemoFromSettings();
    engine.StepFrames(1);  // the first drawn frame, as a window would show it
    engine::startup::Mark("first frame drawn");
    // Without a script, success means that the scene was built and one frame stepped.
    if (!options.script) return kExitOk;
    return RunHeadlessScript(engine, **display, *options.script);
}

// The window on the real clock until it is closed or the game quits.
int RunWindow() {
    using engine::Settings;
    engine::startup::Mark("opening the window");
    auto display = [] {
        // Lives only inside this lambda, so it ends as soon as OpenWindow returns.
        const VideoStartEnvironment quiet;
        return Display::OpenWindow(Settings::GetInt("display.window_width", 540),
                                   Settings::GetInt("display.window_height", 960));
    }();
    if (!display) {
        Fail(display.error());
        return kExitFailure;
    }
    engine::startup::Mark("window mapped");
    // display stays the owner; the driver's resize callback uses this reference, which outlives
    // the driver.
    Display& shown = **display;
    shell::ApplySimulatedScreen();
    engine::Engine engine(std::make_unique<engine::RealClock>());
    shown.Attach(engine);
    engine.world().LoadSceneNow(StartScene());
    engine::startup::Mark("scene built");
    sdk::mediation::StartDemoFromSettings();
    engine::SdlFrameDriver driver(
        *shown.window(), [&shown](int width, int height) { shown.Resized(width, height); });
    engine.Run(driver, Settings::GetInt("frame.target_fps", 60));
    engine::startup::Mark("run loop ended");
    return kExitOk;
}

}  // namespace

fs::path FindInstallRoot() {
    // A non-empty variable wins without a check for the settings file; a wrong path shows up as a
    // load error in Run.
    if (const char* env = std::getenv("NINEFOLD_ROOT"); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // For /opt/game/build/bin/ninefold this tries /opt/game/build/bin, /opt/game/build, /opt/game,
    // /opt and /. An unreadable link skips the search.
    for (fs::path dir = exe.parent_path(); !ec && !dir.empty(); dir = dir.parent_path()) {
        if (LooksLikeRoot(dir)) return dir;
        // The parent of the root is the root itself, so without this the loop would not end.
        if (dir == dir.root_path()) break;
    }
    return NINEFOLD_SOURCE_ROOT;
}

int Run(const Options& options) {
    using engine::Settings;
    const fs::path root = FindInstallRoot();
    if (engine::Status loaded = Settings::LoadFile(root / "config" / "settings.json"); !loaded) {
        Fail("cannot load the settings: " + loaded.error());
        return kExitFailure;
    }
    // Applied after the file, so the command line wins. A rejected assignment ends with the usage
    // code, not the failure code.
    for (const std::string& assignment : options.settings) {
        if (engine::Status set = Settings::Override(assignment); !set) {
            Fail(set.error());
            return kExitUsage;
        }
    }

    const fs::path dataDir = options.dataDir.value_or(engine::Application::DefaultDataFolder());
    if (engine::Status used = engine::Application::UseDataFolder(dataDir); !used) {
        Fail("cannot use the data folder " + dataDir.string() + ": " + used.error());
        return kExitFailure;
    }
    const fs::path data = engine::Application::persistentDataPath();
    // The log can only be attached now that the data folder is chosen, so earlier failures are
    // reported through Fail alone.
    engine::log::AttachFile(data / Settings::GetString("log.file", "ninefold.log"));
    engine::Log(std::string("Ninefold starting; version ") + ninefold::kVersion + ", files from " +
                root.string() + ", data folder " + data.string());

    if (options.deviceId) engine::Device::SetUniqueIdentifier(*options.deviceId);
    // A damaged store is moved aside and replaced inside Open; an error here means the game
    // runs on an in-memory store and says so, but it still runs.
    if (engine::Status opened =
            engine::Prefs::Open(data / Settings::GetString("prefs.file", "prefs.sqlite"));
        !opened) {
        engine::LogError("preferences will not be kept this session: " + opened.error());
    }
    // Moves commit beside the frame that draws them; the display flushes before it shows it.
    engine::Prefs::SetWriteBehind(true);
    engine::Resources::SetRoot(root / "assets" / "Resources");
    engine::Http::SetDefaultOptions(engine::HttpOptionsFromSettings());

    // Chosen before the scene is loaded, which happens inside the run functions below.
    if (options.puzzle) game::SetStartingPuzzle(*options.puzzle);
    engine::AudioDevice::Get().ConfigureFromSettings(options.headless);
    const int exitCode = options.headless ? RunHeadless(options) : RunWindow();
    // The engine and display were locals of the run function, so they are gone before the services
    // stop. Preferences close after them, which keeps the store open for writes made while the
    // engine is torn down.
    engine::AudioDevice::Get().Shutdown();
    engine::Http::Shutdown();
    engine::Prefs::Close();
    // Written before the file is detached, so that it reaches the log file.
    engine::Log("Ninefold stopped");
    engine::log::DetachFile();
    return exitCode;
}

}  // namespace app
