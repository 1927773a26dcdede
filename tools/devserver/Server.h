#pragma once

#include <mutex>
#include <ostream>
#include <string>

#include <httplib.h>

#include "tools/devserver/RequestLog.h"
#include "tools/devserver/State.h"

namespace devserver {

// The paths it answers, besides the control paths under "/_control".
inline constexpr const char* kConsentPath = "/gdpr_consent_games_2/gdpr_game_data_qvx.json";
inline constexpr const char* kConsentVarrowPath = "/docs/gdpr_consent.json";
inline constexpr const char* kRemoteConfigPath = "/firebase/remote_config.json";
inline constexpr const char* kRemoteTextPath = "/games/sudoku_analytic.txt";
inline constexpr const char* kStatsPath = "/games/progress";
inline constexpr const char* kVpnPath = "/c/s";
// "/graph/<id>/picture"

// One reply before it is written out.
struct Reply {
    int status = 200;
    std::string body;
    std::string type = "text/plain; charset=utf-8";
    const char* encoding = "";  // Content-Encoding, "" for none
    bool variesByEncoding = false;
    const char* allow = nullptr;  // the Allow header of a 405
};

// The HTTP side: answers every path on 127.0.0.1 from the state folder, records each
// request, and writes one log line per request to `out`. Requests are handled one at a time.
class Server {
  public:
    Server(State& state, RequestLog& log, std::ostream& out);

    // Binds 127.0.0.1:`port`, a free port for 0. The port bound, or -1 with a reason.
    int Bind(int port, std::string& error);
    // Serves until Stop(); false when serving could not go on.
    bool Run();
    // Safe from any thread once Run has been called or is about to be.
    void Stop();

    // The answer to one request, recorded; the whole of what a request does.
    Reply Handle(const httplib::Request& request);
    void Log(const std::string& line);

  private:
    Reply Route(const httplib::Request& request, const Pairs& query);
    Reply Endpoint(std::string_view name, const std::function<Reply(const Config&)>& normal);
    Reply Consent(const httplib::Request& request);
    Reply Vpn(const httplib::Request& request, const Pairs& query, const Config& config);
    Reply Picture(const std::string& id, const Pairs& query);
    Reply Control(const httplib::Request& request);

    State& state_;
    RequestLog& log_;
    std::ostream& out_;
    std::mutex mutex_;  // one request at a time over the state and the log
    httplib::Server http_;
};

}  // namespace devserver
