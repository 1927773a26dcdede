#include "app/App.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/HeadlessScript.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"

#ifndef NINEFOLD_SOURCE_ROOT
#define NINEFOLD_SOURCE_ROOT "."
#endif

namespace app {
namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) {
    g_stopSignal = 1;
}

// Until the window exists the game runs on the real clock with nothing to show; a stop
// signal ends it like closing the window would.
class ConsoleDriver final : public engine::FrameDriver {
  public:
    bool PumpEvents() override { return g_stopSignal == 0; }
};

void Fail(const std::string& message) {
    std::fprintf(stderr, "ninefold: %s\n", message.c_str());
}

bool LooksLikeRoot(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "config" / "settings.json", ec);
}

// The boot scene: empty until the game's screens exist.
engine::Scene BootScene() {
    return {"Boot", [](engine::World&) {}};
}

engine::HttpOptions HttpOptionsFromSettings() {
    using engine::Settings;
    engine::HttpOptions options;
    options.connectTimeoutMs = Settings::GetInt("http.connect_timeout_ms", 10000);
    options.totalTimeoutMs = Settings::GetInt("http.total_timeout_ms", 30000);
    options.maxBodyBytes =
        static_cast<std::size_t>(Settings::GetInt("http.max_body_bytes", 8 * 1024 * 1024));
    return options;
}

int RunHeadlessScript(engine::Engine& engine, const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        Fail("cannot read the script " + file.string());
        return kExitFailure;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::Result<std::vector<ScriptCommand>> commands = ParseScript(text.str());
    if (!commands) {
        Fail(file.string() + ": " + commands.error());
        return kExitFailure;
    }
    NoScreen screen;
    engine::Status status = RunScript(*commands, engine, screen, file.string());
    if (!status) {
        Fail(status.error());
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

fs::path FindInstallRoot() {
    if (const char* env = std::getenv("NINEFOLD_ROOT"); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path dir = exe.parent_path(); !ec && !dir.empty(); dir = dir.parent_path()) {
        if (LooksLikeRoot(dir)) return dir;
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
    engine::log::AttachFile(data / Settings::GetString("log.file", "ninefold.log"));
    engine::Log("Ninefold starting; data folder " + data.string());

    if (options.deviceId) engine::Device::SetUniqueIdentifier(*options.deviceId);
    // A damaged store is moved aside and replaced inside Open; an error here means the game
    // runs on an in-memory store and says so, but it still runs.
    if (engine::Status opened =
            engine::Prefs::Open(data / Settings::GetString("prefs.file", "prefs.sqlite"));
        !opened) {
        engine::LogError("preferences will not be kept this session: " + opened.error());
    }
    engine::Resources::SetRoot(root / "assets" / "Resources");
    engine::Http::SetDefaultOptions(HttpOptionsFromSettings());

    int exitCode = kExitOk;
    {
        std::unique_ptr<engine::Clock> clock;
        if (options.headless) {
            clock = std::make_unique<engine::SimulatedClock>();
        } else {
            clock = std::make_unique<engine::RealClock>();
        }
        engine::Engine engine(std::move(clock));
        engine.world().LoadSceneNow(BootScene());
        if (options.headless) {
            // Without a script: start, run the first frame, stop (a smoke start).
            exitCode = options.script ? RunHeadlessScript(engine, *options.script)
                                      : (engine.StepFrames(1), kExitOk);
        } else {
            std::signal(SIGINT, OnStopSignal);
            std::signal(SIGTERM, OnStopSignal);
            engine::Log("no window in this build yet: running until interrupted (Ctrl+C)");
            ConsoleDriver driver;
            engine.Run(driver, Settings::GetInt("frame.target_fps", 60));
        }
    }
    engine::Http::Shutdown();
    engine::Prefs::Close();
    engine::Log("Ninefold stopped");
    engine::log::DetachFile();
    return exitCode;
}

}  // namespace app
