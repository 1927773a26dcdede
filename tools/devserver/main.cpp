// ninefold-devserver: the game's outside endpoints on 127.0.0.1, for tests and demos.
//   ninefold-devserver [--port N] [--state DIR]
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "tools/devserver/RequestLog.h"
#include "tools/devserver/Server.h"
#include "tools/devserver/State.h"

namespace {

constexpr const char* kUsage = R"(Usage: ninefold-devserver [--port N] [--state DIR]

Answers, on 127.0.0.1 only, every address the game requests, and records each request it
receives in DIR/requests.sqlite:
  /gdpr_consent_games_2/gdpr_game_data_qvx.json, /docs/gdpr_consent.json   the consent document
  /firebase/remote_config.json   remote-config values     /games/sudoku_analytic.txt   remote text
  /games/progress                stats                    /c/s                         VPN check
  /graph/<id>/picture            a profile picture (PNG)
It is told what to answer through DIR/config.json and the control paths (GET /_control).

Options:
  --port N     the port on 127.0.0.1 (default 8765; 0 picks a free one)
  --state DIR  its files, made when missing (default: ninefold-devserver in the temporary folder)
  --help       show this text

On start it prints one line: "ninefold-devserver: listening on http://127.0.0.1:PORT".
SIGINT or SIGTERM stops it.
)";

// Returns the exit code so main can write `return Usage(...)`. A bad command line ends with 2,
// while a failure to prepare, bind or serve ends with 1, so a script can tell them apart.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "ninefold-devserver: %s (see --help)\n", problem.c_str());
    return 2;
}

// The error_code overload keeps a missing or unusable temporary folder from throwing; /tmp then
// stands in. Nothing is created here, the path is only put together.
std::filesystem::path DefaultState() {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return temp / "ninefold-devserver";
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8765;
    std::filesystem::path state = DefaultState();
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        std::string value;
        bool hasValue = false;
        // Splits at the first '=' only, so "--state=/tmp/a=b" gives the flag "--state" and the
        // value "/tmp/a=b". An argument without leading dashes is left whole and ends up as an
        // unknown option.
        if (const auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag.resize(eq);
            hasValue = true;
        }
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (flag != "--port" && flag != "--state") return Usage("unknown option '" + flag + "'");
        if (!hasValue) {
            if (i + 1 >= argc) return Usage(flag + " needs a value");
            value = argv[++i];
        }
        if (flag == "--state") {
            if (value.empty()) return Usage("--state needs a folder");
            state = value;
            continue;
        }
        // stoi stops at the first character it can't use and reports how many it read: "80x" gives
        // port 80 with used 2, which differs from the length 3 and is refused. Empty, non-numeric
        // or overflowing text throws, and used = 0 sends it to the same message.
        std::size_t used = 0;
        try {
            port = std::stoi(value, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != value.size() || port < 0 || port > 65535) {
            return Usage("--port takes 0 to 65535, got '" + value + "'");
        }
    }

    // The signals are taken by one thread of their own, so none lands inside a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // A new thread inherits the mask of its creator, so this must come before any thread starts.
    // sigwait below also needs the signals blocked, or their default action could end the process
    // first.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a connection the client has already closed would kill the process;
    // now the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);

    // std::endl flushes each line, so a reader on a pipe sees it at once.
    devserver::State folder(state, [](const std::string& line) {
        std::cout << devserver::NowUtc() << " " << line << std::endl;
    });
    std::string error;
    if (!folder.Prepare(error)) {
        std::fprintf(stderr, "ninefold-devserver: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<devserver::RequestLog> log =
        devserver::RequestLog::Open(state / "requests.sqlite", error);
    if (!log) {
        std::fprintf(stderr, "ninefold-devserver: %s\n", error.c_str());
        return 1;
    }
    // Declared after folder and log, so it is destroyed before both.
    devserver::Server server(folder, *log, std::cout);
    const int bound = server.Bind(port, error);
    if (bound < 0) {
        std::fprintf(stderr, "ninefold-devserver: %s\n", error.c_str());
        return 1;
    }
    // Detached because Run may return without a signal ever coming, and a join would then wait in
    // sigwait forever. The signal set is copied into the thread; the server is captured by
    // reference.
    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    }).detach();

    // Prints the bound port, not the requested one, since with --port 0 this line is how a caller
    // learns the number.
    std::cout << "ninefold-devserver: listening on http://127.0.0.1:" << bound << " (state "
              << std::filesystem::absolute(state).string() << ")" << std::endl;
    const bool served = server.Run();
    std::cout << "ninefold-devserver: stopped" << std::endl;
    return served ? 0 : 1;
}
