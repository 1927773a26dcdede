// Frame times and memory of the game while one of its endpoints is hostile. For each endpoint
// and each case of the hostile server (tests/support/HostileServer.h) it runs the real game
// scene on the real clock, in the game's own run loop, drawing every frame into a
// 1080 x 1920 headless target, with a Medium game under way from half a second in; every
// other endpoint is on a closed loopback port. The stats sender is asked to report a score
// three seconds in, once consent and the advertising id are there. It prints one table row per run:
// the requests the server read, the service's line for what it did, the worst frame (the scene's
// first frame, which builds everything, is left out), the frames over 20 ms, and the peak resident
// set of the run with its rise over the run's start.
//
//   hostile_frames [--timeout-ms N] [--only ENDPOINT]
//
// --timeout-ms sets http.total_timeout_ms for every run (default 2000: long enough for the
// slow drip to send a few bytes, short enough for the consent document's three attempts).
// --good-bytes N makes every endpoint's own reply N random bytes (one just under the body cap
// shows what a whole but worthless body costs).
// Run by hand; figures go into bench/README.md.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Display.h"
#include "engine/core/Engine.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/RgbaImage.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "sdk/facebook/FacebookTestController.h"
#include "services/social/MFacebookController.h"
#include "services/telemetry/NetworkStatsSender.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameData.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ProcStatus.h"
#include "tests/support/ReadFile.h"
#include "tests/support/StandIns.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GoodReply;
using testing_support::Hostility;

constexpr double kOverBudgetMs = 20.0;
// The scene's own start (every object's Start, the new game at 0.5 s and its first frames) is
// over by then; what comes later is the network's doing.
constexpr double kSettledSeconds = 1.0;

void Require(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "hostile_frames: %s\n", what.c_str());
    std::exit(1);
}

// Sets the peak resident set back to the current one, so each run's peak is its own.
bool ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::string Png(const fs::path& dir, std::uint8_t red) {
    engine::RgbaImage image;
    image.width = image.height = 100;
    for (int k = 0; k < 100 * 100; ++k) image.pixels.insert(image.pixels.end(), {red, 9, 9, 255});
    const fs::path file = dir / "made.png";
    Require(engine::SavePng(image, file).ok(), "cannot write a picture");
    return testing_support::ReadFile(file);
}

struct Endpoint {
    std::string name;
    std::string key;   // the setting put on the hostile server
    std::string path;  // its path there
    nlohmann::json more;
    double seconds;                  // of real time a run lasts
    std::vector<std::string> lines;  // what the service logs about its outcome
    bool loginFirst = false;         // a good login before the measured run
    double scoreAt = -1.0;           // when a score is reported (the stats sender's request)
};

// The real run loop's frame driver: a frame's work is what happens between PumpEvents and
// WaitEvents (the step: input, updates, routines, the HTTP pump, the draw).
class MeasuringDriver : public engine::FrameDriver {
  public:
    MeasuringDriver(engine::Clock& clock, double seconds, std::function<void(double)> at)
        : clock_(clock), begin_(clock.NowSeconds()), at_(std::move(at)) {
        end_ = begin_ + seconds;
    }

    // `at` plays the player's part before the frame, so its taps are not counted in it.
    bool PumpEvents() override {
        const double now = clock_.NowSeconds();
        if (at_) at_(now - begin_);
        start_ = clock_.NowSeconds();
        return now < end_;
    }
    void WaitEvents(double seconds) override {
        const double ms = (clock_.NowSeconds() - start_) * 1000.0;
        if (frames_++ > 0) {  // the first builds the scene's every picture
            if (ms > worst_) {
                worst_ = ms;
                worstAt_ = start_ - begin_;
            }
            if (start_ - begin_ >= kSettledSeconds) worstSettled_ = std::max(worstSettled_, ms);
            if (ms > kOverBudgetMs) ++over_;
        }
        FrameDriver::WaitEvents(seconds);
    }

    int frames_ = 0;
    int over_ = 0;
    double worst_ = 0.0;
    double worstAt_ = 0.0;       // seconds into the run
    double worstSettled_ = 0.0;  // from kSettledSeconds on

  private:
    engine::Clock& clock_;
    double begin_;
    double end_ = 0.0;
    std::function<void(double)> at_;
    double start_ = 0.0;
};

struct Row {
    int requests = 0;
    std::string line;
    int frames = 0;
    int over = 0;
    double worstMs = 0.0;
    double worstAt = 0.0;
    double worstSettledMs = 0.0;
    double peakMb = 0.0;
};

class Bench {
  public:
    explicit Bench(int timeoutMs) : timeoutMs_(timeoutMs) {
        Require(server_.Start(), "no loopback port for the hostile server");
        engine::log::SetQuiet(true);
        auto display = app::Display::CreateHeadless(1080, 1920, 420);
        Require(display.ok(), "no headless display");
        display_ = std::move(display).value();
    }
    ~Bench() {
        server_.Stop();
        engine::log::SetQuiet(false);
    }

    Row Run(const Endpoint& endpoint, Hostility how, const GoodReply& good) {
        testing_support::TempDir dir;
        engine::Prefs::SetWriteBehind(true);  // as the game runs
        const engine::Status opened =
            testing_support::OpenGameData(dir.path(), "hostile-bench", NINEFOLD_SOURCE_ROOT);
        Require(opened.ok(), opened.error());
        engine::log::AttachFile(dir / "data" / "ninefold.log");

        nlohmann::json settings =
            testing_support::EndpointSettingsJson(testing_support::ClosedLoopbackBase());
        settings.merge_patch(
            {{"device", {{"network_reachability", "wifi"}, {"network_interfaces", {"lo", "eth0"}}}},
             {"http",
              {{"connect_timeout_ms", 1000},
               {"total_timeout_ms", timeoutMs_},
               {"max_body_bytes", 8 * 1024 * 1024}}}});
        settings[testing_support::SettingPointer(endpoint.key)] = server_.Url(endpoint.path);
        if (endpoint.more.is_object()) settings.merge_patch(endpoint.more);
        engine::Settings::LoadJson(settings);
        engine::Http::SetDefaultOptions(engine::HttpOptionsFromSettings());

        if (endpoint.loginFirst) {
            server_.Answer(Hostility::Good, {Png(dir.path(), 200), "image/png"});
            Play(2.0, [](double t, bool& done) {
                if (t < 0.5 || done) return;
                services::MFacebookController::instance()->Login();
                sdk::facebook::FacebookTestController::PressContinue();
                done = true;
            });
        }

        server_.Answer(how, good);
        engine::log::Capture log;
        Require(ResetPeakRss(), "cannot reset the peak resident set (/proc/self/clear_refs)");
        Row row;
        const double scoreAt = endpoint.scoreAt;
        auto scored = std::make_shared<bool>(false);
        MeasuringDriver& driver = Play(endpoint.seconds, [scoreAt, scored](double t, bool& done) {
            if (scoreAt >= 0.0 && t >= scoreAt && !*scored) {
                services::NetworkStatsSender::SubmitScore(120, false);
                *scored = true;
            }
            if (t < 0.5 || done) return;
            game::MainMenu::intance->StartMediumGame();
            game::MainMenu::intance->CloseNewMenu();
            done = true;
        });
        const long peakKb = testing_support::ProcStatusKb("VmHWM");
        row.requests = server_.requests();
        row.frames = driver.frames_;
        row.over = driver.over_;
        row.worstMs = driver.worst_;
        row.worstAt = driver.worstAt_;
        row.worstSettledMs = driver.worstSettled_;
        row.peakMb = peakKb / 1024.0;
        for (const std::string& line : log.lines()) {
            for (const std::string& fragment : endpoint.lines) {
                if (row.line.empty() && line.find(fragment) != std::string::npos) row.line = line;
            }
        }
        Close();
        engine::log::DetachFile();
        engine::Prefs::Close();
        engine::Settings::Reset();
        return row;
    }

  private:
    // The scene on the real clock for `seconds`; `at` sees the seconds since the start
    // before each frame.
    MeasuringDriver& Play(double seconds, std::function<void(double, bool&)> at) {
        Close();
        engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::RealClock>());
        display_->Attach(*engine_);
        engine_->world().LoadSceneNow(scene::GameScene());
        auto done = std::make_shared<bool>(false);
        driver_ = std::make_unique<MeasuringDriver>(engine_->clock(), seconds,
                                                    [at, done](double t) { at(t, *done); });
        engine_->Run(*driver_, 60);
        return *driver_;
    }
    void Close() {
        if (engine_) engine_->world().Clear();
        engine_.reset();
        testing_support::ResetForNextStart();
    }

    int timeoutMs_;
    testing_support::HostileServer server_;
    std::unique_ptr<app::Display> display_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<MeasuringDriver> driver_;
};

std::string Shortened(std::string line, std::size_t limit = 100) {
    // The server's address says nothing: its port changes with every run.
    for (std::size_t at = line.find("http://127.0.0.1:"); at != std::string::npos;
         at = line.find("http://127.0.0.1:", at)) {
        const std::size_t end = line.find_first_of(" )", at);
        line.replace(at, (end == std::string::npos ? line.size() : end) - at, "<server>");
    }
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '|') c = ' ';
    }
    if (line.size() > limit) line = line.substr(0, limit) + "…";
    return line;
}

// Runs this program again for one endpoint and case, so each run starts from a fresh process
// (its peak resident set its own); the row it prints, or an empty text when it failed.
std::string RunChild(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string row;
    char buffer[4096];
    for (ssize_t n; !failed && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        row.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (!failed) waitpid(child, &status, 0);
    return !failed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? row : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    int timeoutMs = 2000;
    std::string only;
    std::size_t goodBytes = 0;
    int runEndpoint = -1;
    int runCase = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--timeout-ms" && i + 1 < argc) {
            timeoutMs = std::atoi(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--good-bytes" && i + 1 < argc) {
            goodBytes = static_cast<std::size_t>(std::atol(argv[++i]));
        } else if (arg == "--run" && i + 2 < argc) {  // one run, in a process of its own
            runEndpoint = std::atoi(argv[++i]);
            runCase = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: hostile_frames [--timeout-ms N] [--only ENDPOINT] "
                         "[--good-bytes N]\n");
            return 2;
        }
    }
    const double attempts = timeoutMs / 1000.0;
    const std::vector<Endpoint> endpoints = {
        {"consent document",
         "endpoints.consent_document",
         "/gdpr_consent_games_2/gdpr_game_data_qvx.json",
         {{"sdk", {{"mediation", {{"consent_dialog_state", "applies"}}}}}},
         2.0 + 3.0 * (attempts + 0.6),
         {"#GDPR_Consent ERROR", "Can't get data", "ERR: ", "Data retrieved OK"}},
        {"remote config",
         "sdk.firebase.remote_config_url",
         "/firebase/remote_config.json",
         {},
         2.5 + attempts,
         {"remote config: fetch failed", "Fetch completed successfully"}},
        {"remote text",
         "shell.remote_text_url",
         "/games/sudoku_analytic.txt",
         {},
         2.5 + attempts,
         {"GTil: "}},
        {"VPN check",
         "endpoints.vpn_check",
         "/c/s",
         {{"device", {{"network_interfaces", {"wlan0", "tun0"}}}},
          {"sdk", {{"gaid", {{"id", "38400000-8cf0-11bd-b23e-10b96e40000d"}}}}}},
         3.5 + attempts,
         {"= Request Error", "= Request responce", "VPN allowed"}},
        {"profile picture",
         "endpoints.graph_picture",
         "/graph",
         {{"services", {{"facebook", {{"login_once", false}}}}},
          {"sdk", {{"facebook", {{"init_seconds", 0.0}, {"user_id", "4242"}}}}}},
         2.5 + attempts,
         {"MFacebookController: the profile picture"},
         true},
        {"stats",
         "endpoints.stats_base",
         "/games/",
         {{"sdk", {{"gaid", {{"id", "38400000-8cf0-11bd-b23e-10b96e40000d"}}}}}},
         3.5 + attempts,
         {"= Request Error", "= Request responce"},
         false,
         3.0},
    };
    testing_support::TempDir scratch;
    std::vector<GoodReply> goods = {
        {R"({"data": [{"name": "main_text", "text": "Words from the server."}]})",
         "application/json"},
        {R"({"facebook_login_button_enable": true})", "application/json"},
        {R"({"ba": "b", "ia": "i", "ra": "r", "bi": "1", "ii": "2", "ri": "3"})", "text/plain"},
        {R"({"isValidUser": true})", "application/json"},
        {Png(scratch.path(), 90), "image/png"},
        {"ok", "text/plain"},
    };

    std::vector<Hostility> cases = {Hostility::Good};
    for (Hostility how : testing_support::HostileCases()) cases.push_back(how);

    if (runEndpoint >= 0) {
        if (runEndpoint >= static_cast<int>(endpoints.size()) || runCase < 0 ||
            runCase >= static_cast<int>(cases.size())) {
            return 2;
        }
        const Endpoint& endpoint = endpoints[runEndpoint];
        // Only this run's: the others would add to its peak.
        if (goodBytes > 0)
            goods[runEndpoint] = {testing_support::RandomBytes(goodBytes), "text/plain"};
        Bench bench(timeoutMs);
        const Row row = bench.Run(endpoint, cases[runCase], goods[runEndpoint]);
        std::printf("| %s | %s | %d | %s | %.1f ms (%.1f s) | %.1f ms | %d of %d | %.1f MB |\n",
                    endpoint.name.c_str(), testing_support::NameOf(cases[runCase]), row.requests,
                    row.line.empty() ? "—" : Shortened(row.line).c_str(), row.worstMs, row.worstAt,
                    row.worstSettledMs, row.over, row.frames, row.peakMb);
        return 0;
    }

    std::printf("http.total_timeout_ms = %d%s\n\n", timeoutMs,
                goodBytes > 0
                    ? (", good replies of " + std::to_string(goodBytes) + " random bytes").c_str()
                    : "");
    std::printf(
        "| endpoint | case | requests | what the service logged | worst frame (when) | worst from "
        "1 s | frames > 20 ms | peak RSS |\n|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (std::size_t e = 0; e < endpoints.size(); ++e) {
        if (!only.empty() && endpoints[e].name.find(only) == std::string::npos) continue;
        for (std::size_t c = 0; c < cases.size(); ++c) {
            std::vector<std::string> args = {argv[0], "--timeout-ms",    std::to_string(timeoutMs),
                                             "--run", std::to_string(e), std::to_string(c)};
            if (goodBytes > 0) {
                args.push_back("--good-bytes");
                args.push_back(std::to_string(goodBytes));
            }
            const std::string row = RunChild(args);
            if (row.empty()) {
                std::printf("| %s | %s | the run failed |\n", endpoints[e].name.c_str(),
                            testing_support::NameOf(cases[c]));
            } else {
                std::fputs(row.c_str(), stdout);
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
