/*
 * Turns HTTP requests into replies and records them. A single handler, registered for the
 * supported methods, passes requests to Handle, which holds the mutex while it routes, records and
 * logs. Route sends control paths to Control and the served paths through Endpoint, which applies
 * configured failures and statuses before calling the endpoint's own function. Those functions
 * return a Reply, and the handler copies it into the httplib response. Bind has to succeed before
 * Run, which then blocks until Stop.
 */
#include "tools/devserver/Server.h"

#include <sys/socket.h>

#include <memory>
#include <regex>

#include <nlohmann/json.hpp>

#include "tools/devserver/Coding.h"
#include "tools/devserver/Png.h"

namespace devserver {
namespace {

constexpr const char* kJson = "application/json";

// httplib adds the connection's addresses to the request's headers; they were not sent.
bool IsSentHeader(const std::string& name) {
    // These names are filtered out before recording, so the headers table holds what the client
    // sent. A client header with one of these exact names is dropped too.
    return name != "LOCAL_ADDR" && name != "LOCAL_PORT" && name != "REMOTE_ADDR" &&
           name != "REMOTE_PORT";
}

Reply Text(int status, std::string body) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body) + "\n";
    return reply;
}

Reply JsonReply(int status, const nlohmann::json& body) {
    Reply reply;
    reply.status = status;
    reply.body = body.dump(2) + "\n";
    reply.type = kJson;
    return reply;
}

Reply MethodNotAllowed(const char* allow) {
    Reply reply = Text(405, std::string("devserver: this path takes ") + allow);
    reply.allow = allow;
    return reply;
}

// httplib runs HEAD through the handlers registered with Get, so both methods arrive here and are
// treated as a read.
bool IsGet(const httplib::Request& request) {
    return request.method == "GET" || request.method == "HEAD";
}

// A picture side from the query: 1 to 1024 pixels, else the avatar size the game asks for.
int Side(const Pairs& query, std::string_view name) {
    const std::string text = Find(query, name);
    int value = 0;
    std::size_t used = 0;
    try {
        // stoi throws for an absent or non-numeric value and for one too large for int; each case
        // ends in the default of 100.
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        return 100;
    }
    // stoi stops at the first character that is not a digit, so comparing `used` with the length
    // rejects trailing text: "64px" reads as 64 with 2 of 4 characters used and yields 100. "0"
    // and "1025" fall outside the range and also yield 100.
    if (used != text.size() || value < 1 || value > 1024) return 100;
    return value;
}

constexpr const char* kControlHelp = R"(ninefold-devserver control paths (127.0.0.1 only):
  GET  /_control/config          the configuration in force (config.json)
  PUT  /_control/config          replace it with the JSON body
  POST /_control/config          merge the JSON body into it (RFC 7386 merge patch), e.g.
                                 {"consent": {"fail_next": 2}} or {"vpn": {"gaid": {"ID": false}}}
  GET|PUT /_control/document       the consent document, served as stored
  GET|PUT /_control/remote_text    the remote text, served as stored
  GET|PUT /_control/remote_config  the remote-config values, served as stored
  POST /_control/remote_config   merge a JSON object of key: value into them (null removes)
)";

}  // namespace

Server::Server(State& state, RequestLog& log, std::ostream& out)
    : state_(state), log_(log), out_(out) {
    // 1 << 20 is 1048576 bytes, the largest request body httplib accepts here, which also bounds
    // what a PUT to a control path can store.
    http_.set_payload_max_length(1 << 20);
    http_.set_keep_alive_timeout(1);  // an idle client must not hold a worker for long
    // httplib's default adds SO_REUSEPORT, which lets a second server bind the same port and
    // take part of its requests; a taken port must be refused instead.
    http_.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Reply reply = Handle(request);
        response.status = reply.status;
        if (*reply.encoding != '\0') response.set_header("Content-Encoding", reply.encoding);
        if (reply.variesByEncoding) response.set_header("Vary", "Accept-Encoding");
        if (reply.allow != nullptr) response.set_header("Allow", reply.allow);
        // A sized provider: httplib compresses plain bodies of text types on its own, which
        // would encode a reply twice or where no encoding was asked for.
        auto body = std::make_shared<std::string>(std::move(reply.body));
        // httplib calls the provider after this handler has returned, so the lambda shares
        // ownership of the body to keep it alive until the reply is sent. The offset and length
        // select the piece to write.
        response.set_content_provider(
            body->size(), reply.type,
            [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return sink.write(body->data() + offset, length);
            });
    };
    // The pattern ".*" matches every path, so unknown paths reach Route and get its 404, and are
    // recorded like the rest. The loop calls the registration functions through member pointers.
    for (auto route :
         {&httplib::Server::Get, &httplib::Server::Post, &httplib::Server::Put,
          &httplib::Server::Patch, &httplib::Server::Delete, &httplib::Server::Options}) {
        (http_.*route)(".*", handler);
    }
}

int Server::Bind(int port, std::string& error) {
    // bind_to_any_port returns the port it chose, or a negative number on failure. bind_to_port
    // returns just a bool, so the requested port is handed back on success.
    const int bound = port == 0 ? http_.bind_to_any_port("127.0.0.1")
                                : (http_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        error = port == 0 ? "cannot bind a free port on 127.0.0.1"
                          : "cannot listen on 127.0.0.1:" + std::to_string(port) +
                                " (is it taken? --port 0 picks a free one)";
    }
    return bound;
}

// Needs a successful Bind first, since it listens on the socket bound there.
bool Server::Run() {
    return http_.listen_after_bind();
}

void Server::Stop() {
    http_.stop();
}

// Takes no lock itself: Handle and Control call it with mutex_ already held, and locking that
// non-recursive mutex again would deadlock.
void Server::Log(const std::string& line) {
    out_ << NowUtc() << " " << line << std::endl;
}

Reply Server::Handle(const httplib::Request& request) {
    // Held until the reply is complete, so the configuration pointer from State stays valid while
    // an endpoint uses it, and the log's transactions do not interleave.
    std::lock_guard lock(mutex_);
    Received received;
    received.time = NowUtc();
    received.method = request.method;
    received.path = request.path;
    // The raw target still has its query, while request.path does not. "/c/s?gaid=1" gives
    // "gaid=1"; without a '?' the query stays empty.
    if (const std::size_t mark = request.target.find('?'); mark != std::string::npos) {
        received.query = request.target.substr(mark + 1);
    }
    received.queryPairs = DecodeQuery(received.query);
    for (const auto& [name, value] : request.headers) {
        if (IsSentHeader(name)) received.headers.emplace_back(name, value);
    }

    Reply reply;
    try {
        // An exception becomes a 500 reply here instead of leaving Handle, so the failed request
        // is still recorded and logged below.
        reply = Route(request, received.queryPairs);
    } catch (const std::exception& e) {  // a fault of this server, answered rather than fatal
        reply = Text(500, std::string("devserver: internal error: ") + e.what());
        Log("internal error: " + std::string(e.what()));
    }
    received.status = reply.status;
    std::string error;
    // A recording failure is logged but does not change the reply the client gets.
    if (!log_.Record(received, error)) Log("cannot record the request: " + error);
    Log(request.method + " " + request.target + " -> " + std::to_string(reply.status) +
        (*reply.encoding != '\0' ? std::string(" (") + reply.encoding + ")" : std::string()));
    return reply;
}

Reply Server::Route(const httplib::Request& request, const Pairs& query) {
    const std::string& path = request.path;
    // Control paths are split off before Endpoint, so configured failures do not affect them and a
    // PUT can still replace a configuration that no longer parses.
    if (path == "/_control" || path.starts_with("/_control/")) return Control(request);

    // Compiled on first use and kept. The group takes one path segment: "/graph/42/picture" gives
    // "42", while "/graph/a/b/picture" does not match. `match` holds iterators into `path`, which
    // refers to the request's own string and so outlives it.
    static const std::regex picture("^/graph/([^/]+)/picture$");
    std::smatch match;
    const bool isPicture = std::regex_match(path, match, picture);
    const bool known = isPicture || path == kConsentPath || path == kConsentVarrowPath ||
                       path == kRemoteConfigPath || path == kRemoteTextPath || path == kStatsPath ||
                       path == kVpnPath;
    // The path is checked before the method, so a POST to an unknown path gets 404 and a POST to a
    // served one gets 405.
    if (!known) return Text(404, "devserver: nothing is served at " + path);
    if (!IsGet(request)) return MethodNotAllowed("GET");

    if (path == kConsentPath || path == kConsentVarrowPath) {
        return Endpoint("consent", [&](const Config&) { return Consent(request); });
    }
    if (path == kRemoteConfigPath) {
        return Endpoint("remote_config", [&](const Config&) {
            Reply reply;
            reply.body = state_.Read(File::RemoteConfig);
            reply.type = kJson;
            return reply;
        });
    }
    if (path == kRemoteTextPath) {
        return Endpoint("remote_text", [&](const Config&) {
            Reply reply;
            reply.body = state_.Read(File::RemoteText);
            return reply;
        });
    }
    if (path == kStatsPath) return Endpoint("stats", [](const Config&) { return Text(200, "ok"); });
    if (path == kVpnPath) {
        return Endpoint("vpn", [&](const Config& config) { return Vpn(request, query, config); });
    }
    // The other known paths have returned by now, so the regex matched and group 1 is set.
    const std::string id = match[1].str();
    return Endpoint("graph", [&](const Config&) { return Picture(id, query); });
}

// The configured failures and status first, then the endpoint's own answer, given the
// configuration read here so it reads config.json once.
Reply Server::Endpoint(std::string_view name, const std::function<Reply(const Config&)>& normal) {
    std::string error;
    // Current has to run before TakeFailure, which works on the configuration it loads. A bad
    // configuration ends here with a 500.
    const Config* config = state_.Current(error);
    if (config == nullptr) return Text(500, "devserver: " + error);
    const int status = config->FaultsOf(name).status;
    // Failures come before the fixed status. With fail_next at 2, the first request gets 503 with
    // 1 more to fail, the second 503 with 0 more, and the third goes on to the status check.
    if (int left = 0; state_.TakeFailure(name, left)) {
        return Text(503, "devserver: failing this request as configured (" + std::to_string(left) +
                             " more to fail)");
    }
    if (status != 200) {
        return Text(status, "devserver: answering " + std::to_string(status) + " as configured");
    }
    return normal(*config);
}

Reply Server::Consent(const httplib::Request& request) {
    const Coding coding = ChooseCoding(request.get_header_value("Accept-Encoding"));
    std::optional<std::string> body = Encode(state_.Read(File::ConsentDocument), coding);
    if (!body) return Text(500, "devserver: cannot encode the document");
    Reply reply;
    reply.body = std::move(*body);
    reply.type = kJson;
    reply.encoding = CodingName(coding);
    // Set even when the body goes out unencoded, because the choice still depended on
    // Accept-Encoding and a cache must not reuse the reply for a client that sent a different one.
    reply.variesByEncoding = true;
    return reply;
}

Reply Server::Vpn(const httplib::Request& request, const Pairs& query, const Config& config) {
    // Keeping the header optional lets Verdict tell an absent vd from one sent with an empty
    // value.
    std::optional<std::string> vd;
    if (request.has_header("vd")) vd = request.get_header_value("vd");
    Reply reply;
    reply.body =
        nlohmann::json({{"isValidUser", config.vpn.Verdict(Find(query, "gaid"), vd)}}).dump();
    reply.type = kJson;
    return reply;
}

Reply Server::Picture(const std::string& id, const Pairs& query) {
    Reply reply;
    // The sides fall back independently: width=64 without a height asks for 64 by 100. An empty
    // result is how AvatarPng's failure is recognised.
    reply.body = AvatarPng(id, Side(query, "width"), Side(query, "height"));
    if (reply.body.empty()) return Text(500, "devserver: cannot make the picture");
    reply.type = "image/png";
    return reply;
}

Reply Server::Control(const httplib::Request& request) {
    const std::string& path = request.path;
    const std::string& method = request.method;
    if (path == "/_control" || path == "/_control/") {
        if (!IsGet(request)) return MethodNotAllowed("GET");
        Reply reply;
        reply.body = kControlHelp;
        return reply;
    }
    // With exceptions turned off, parse returns a discarded value for bad JSON. `refusal` is
    // filled in just when this returns false, and the caller then returns it as it is.
    auto parseBody = [&](nlohmann::json& json, Reply& refusal) {
        json = nlohmann::json::parse(request.body, nullptr, false);
        if (!json.is_discarded()) return true;
        refusal = Text(400, "devserver: the body is not valid JSON");
        Log("refused " + method + " " + path + ": the body is not valid JSON");
        return false;
    };
    auto refused = [&](int status, const std::string& why) {
        Log("refused " + method + " " + path + ": " + why);
        return Text(status, "devserver: " + why);
    };

    if (path == "/_control/config") {
        std::string error;
        if (IsGet(request)) {
            const Config* config = state_.Current(error);
            if (config == nullptr) return Text(500, "devserver: " + error);
            return JsonReply(200, ToJson(*config));
        }
        if (method != "PUT" && method != "POST") return MethodNotAllowed("GET, PUT, POST");
        nlohmann::json json;
        Reply refusal;
        if (!parseBody(json, refusal)) return refusal;
        const bool done = method == "PUT" ? state_.Replace(json, error) : state_.Patch(json, error);
        if (!done) return refused(400, error);
        // Read back after the change, so the reply shows the configuration now in force, including
        // the parts a merge left alone.
        const Config* config = state_.Current(error);
        if (config == nullptr) return Text(500, "devserver: " + error);
        return JsonReply(200, ToJson(*config));
    }

    std::optional<File> file;
    if (path == "/_control/document") file = File::ConsentDocument;
    if (path == "/_control/remote_text") file = File::RemoteText;
    if (path == "/_control/remote_config") file = File::RemoteConfig;
    if (!file) return refused(404, "no control path " + path + " (GET /_control lists them)");

    const bool merges = *file == File::RemoteConfig;
    if (IsGet(request)) {
        Reply reply;
        // The type stays text/plain even for the JSON files, and the text is not parsed, so a
        // damaged file can be read back exactly.
        reply.body = state_.Read(*file);
        return reply;
    }
    std::string error;
    if (method == "PUT") {
        // The body is stored without a JSON check, so a PUT can install a deliberately broken
        // document.
        if (!state_.Write(*file, request.body, error)) return refused(500, error);
        return Text(200, "devserver: stored " + std::string(FileName(*file)));
    }
    if (method != "POST" || !merges) {
        return MethodNotAllowed(merges ? "GET, PUT, POST" : "GET, PUT");
    }
    nlohmann::json values;
    Reply refusal;
    if (!parseBody(values, refusal)) return refusal;
    // Under merge-patch rules a patch that is not an object replaces the whole target, so an array
    // or a number here would wipe the stored values.
    if (!values.is_object()) return refused(400, "the body must be a JSON object of key: value");
    // The stored text may be damaged by an earlier PUT. A discarded parse result is not an object,
    // so it ends in the 409 below and the file stays untouched.
    nlohmann::json current = nlohmann::json::parse(state_.Read(*file), nullptr, false);
    if (!current.is_object()) {
        return refused(
            409, std::string(FileName(*file)) + " is not a JSON object; PUT a whole one first");
    }
    // Merging {"a": null, "c": 3} into {"a": 1, "b": 2} leaves {"b": 2, "c": 3}.
    current.merge_patch(values);
    if (!state_.Write(*file, current.dump(2) + "\n", error)) return refused(500, error);
    return JsonReply(200, current);
}

}  // namespace devserver
