#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Result.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// One request as the dev server recorded it in requests.sqlite.
struct RecordedRequest {
    std::int64_t id = 0;
    std::string time;  // UTC, "2025-01-31T12:00:00.123Z"
    std::string method;
    std::string path;                                             // decoded, without the query
    std::string query;                                            // as sent
    int status = 0;                                               // what the server answered
    std::vector<std::pair<std::string, std::string>> queryPairs;  // decoded, in order sent
    std::vector<std::pair<std::string, std::string>> headers;

    // The first query value of that name / the header of that name (any letter case).
    std::optional<std::string> Query(std::string_view name) const;
    std::optional<std::string> Header(std::string_view name) const;
};

// The built ninefold-devserver, run as its own process on a free loopback port with a state
// folder of its own, for the life of this object:
//
//   DevServer server;
//   ASSERT_TRUE(server.Start()) << server.output();
//   RunNinefold(server.SetArgs() + ...);            // or LoadJson(server.SettingsJson())
//   server.Requests("/games/sudoku_analytic.txt")   // what arrived
class DevServer {
  public:
    DevServer() = default;
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts the server and waits until it listens. Files written into stateDir() before
    // Start() are what it serves (config.json, consent_document.json, remote_config.json,
    // sudoku_analytic.txt). An error value, with the server's output, when it did not come up.
    engine::Status Start();
    // Stops it (SIGTERM, then SIGKILL if it lingers). Safe to call twice.
    void Stop();
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    std::string BaseUrl() const;                   // "http://127.0.0.1:PORT"
    std::string Url(std::string_view path) const;  // BaseUrl() + path
    const std::filesystem::path& stateDir() const { return stateDir_; }

    // "--set key=value" pairs pointing every endpoint setting of the game at this server.
    std::vector<std::string> SetArgs() const;
    // The same settings as JSON, for engine::Settings::LoadJson in in-process tests.
    nlohmann::json SettingsJson() const;

    // The requests recorded so far, oldest first; with a path, only those to it.
    std::vector<RecordedRequest> Requests(std::string_view path = {}) const;

    // The control paths. Configure merges a patch into config.json, e.g.
    // {{"consent", {{"fail_next", 2}}}} or {{"vpn", {{"gaid", {{"id", false}}}}}};
    // the others replace what the endpoints serve, byte for byte.
    engine::Status Configure(const nlohmann::json& patch);
    engine::Status SetDocument(const std::string& body);
    engine::Status SetRemoteValues(const nlohmann::json& values);
    engine::Status SetRemoteText(const std::string& body);

    // Everything the server printed so far: its listening line and one line per request.
    std::string output() const;

  private:
    engine::Status Send(const std::string& method, const std::string& path,
                        const std::string& body);

    TempDir dir_;
    std::filesystem::path stateDir_ = dir_ / "state";
    pid_t pid_ = -1;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool closed_ = false;  // the server's output ended
};

}  // namespace testing_support
