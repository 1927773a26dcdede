/*
 * Runs the development server as a child process for tests, steers it over HTTP and reads back
 * what it recorded. Start forks the server, and a reader thread collects its output through a pipe
 * until the line with the chosen port appears. Configure and the Set methods all go through Send,
 * while Requests opens the server's SQLite file directly. The mutex guards output_ and closed_,
 * which the reader thread shares with the callers.
 */
#include "tests/support/DevServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include <httplib.h>

#include "tests/support/Endpoints.h"

namespace testing_support {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads query_pairs or headers of one request in their order.
Pairs ReadPairs(sqlite3* db, const char* sql, std::int64_t id) {
    Pairs pairs;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return pairs;
    sqlite3_bind_int64(statement, 1, id);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        pairs.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                           reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    return pairs;
}

// A NULL column becomes an empty string, since a std::string cannot be built from a null pointer.
std::string Column(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// Names are compared exactly, and the first of several equal names wins.
std::optional<std::string> RecordedRequest::Query(std::string_view name) const {
    for (const auto& [key, value] : queryPairs) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// Header names ignore case. The lengths are compared first, because strncasecmp alone would accept
// a longer header that merely begins with the name.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

DevServer::~DevServer() {
    Stop();
}

engine::Status DevServer::Start() {
    if (running()) return engine::Error{"the dev server runs already"};
    int fds[2];
    // Both pipe ends close on exec, but the copies dup2 makes for stdout and stderr do not, so the
    // server keeps just those two.
    if (pipe2(fds, O_CLOEXEC) != 0) return engine::Error{"cannot make a pipe"};
    const std::string binary = NINEFOLD_DEVSERVER_BINARY;
    const std::string state = stateDir_.string();
    // Port 0 lets the system pick a free port, which is later read from the output. The array is
    // built before the fork, so the child has nothing to allocate.
    std::vector<const char*> argv{binary.c_str(), "--port", "0", "--state", state.c_str(), nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return engine::Error{"cannot fork"};
    }
    if (pid == 0) {
        // A test that dies must not leave its server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, in which case no signal would come; a
        // changed parent id reveals that.
        if (getppid() != parent) _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        execv(binary.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    // The parent must give up its write end, or the reader would never see the end of the output
    // and Stop would wait forever in join.
    close(fds[1]);
    pid_ = pid;
    {
        std::lock_guard lock(mutex_);
        output_.clear();
        closed_ = false;
    }
    // The read itself happens without the lock, so output() is not held up while the server is
    // silent.
    reader_ = std::thread([this, fd = fds[0]] {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
        close(fd);
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    });

    static const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    std::smatch match;
    std::unique_lock lock(mutex_);
    // A bound on a hung start, not a measurement: the server listens within milliseconds.
    changed_.wait_for(lock, std::chrono::seconds(30),
                      [&] { return closed_ || std::regex_search(output_, match, listening); });
    // The wait also ends when the output closes or time runs out, and then match may be unset, so
    // the search is repeated. match points into output_, so the lock is held until the port has
    // been taken from it.
    if (!std::regex_search(output_, match, listening)) {
        const std::string printed = output_;
        // Stop joins the reader, which needs this mutex to finish; keeping the lock would
        // deadlock.
        lock.unlock();
        Stop();
        return engine::Error{"the dev server did not start: " + printed};
    }
    port_ = std::stoi(match[1].str());
    return {};
}

// Polls every 10 ms, so 500 rounds make the five seconds before SIGKILL. Setting pid_ to -1 makes
// a second call harmless, as when the destructor follows an explicit Stop.
void DevServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
            if (waited == 500) kill(pid_, SIGKILL);  // five seconds on: it hangs
            usleep(10000);
        }
        pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
}

std::string DevServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// BaseUrl has no slash at its end, so the path must begin with one.
std::string DevServer::Url(std::string_view path) const {
    return BaseUrl() + std::string(path);
}

std::vector<std::string> DevServer::SetArgs() const {
    return EndpointSetArgs(BaseUrl());
}

nlohmann::json DevServer::SettingsJson() const {
    return EndpointSettingsJson(BaseUrl());
}

// An empty path selects the requests for all paths, oldest first. If the file cannot be opened,
// the result is an empty list, the same as when nothing was recorded.
std::vector<RecordedRequest> DevServer::Requests(std::string_view path) const {
    std::vector<RecordedRequest> requests;
    sqlite3* db = nullptr;
    const std::string file = (stateDir_ / "requests.sqlite").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return requests;
    }
    // The server may be writing to the same file, so a locked database is retried for up to five
    // seconds.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    const char* sql = path.empty() ? "SELECT id, time, method, path, query, status FROM requests "
                                     "ORDER BY id"
                                   : "SELECT id, time, method, path, query, status FROM requests "
                                     "WHERE path = ?1 ORDER BY id";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        if (!path.empty()) {
            sqlite3_bind_text(statement, 1, path.data(), static_cast<int>(path.size()),
                              SQLITE_TRANSIENT);
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            RecordedRequest r;
            r.id = sqlite3_column_int64(statement, 0);
            r.time = Column(statement, 1);
            r.method = Column(statement, 2);
            r.path = Column(statement, 3);
            r.query = Column(statement, 4);
            r.status = sqlite3_column_int(statement, 5);
            requests.push_back(std::move(r));
        }
    }
    sqlite3_finalize(statement);
    // The pairs are read after the main statement is finalized, with the ids collected above.
    for (RecordedRequest& r : requests) {
        r.queryPairs = ReadPairs(
            db, "SELECT name, value FROM query_pairs WHERE request_id = ?1 ORDER BY position",
            r.id);
        r.headers = ReadPairs(
            db, "SELECT name, value FROM headers WHERE request_id = ?1 ORDER BY position", r.id);
    }
    sqlite3_close(db);
    return requests;
}

// Any method other than PUT is sent as a POST with a JSON body. Only status 200 counts as success;
// otherwise the error carries the server's reply.
engine::Status DevServer::Send(const std::string& method, const std::string& path,
                               const std::string& body) {
    if (!running()) return engine::Error{"the dev server is not running"};
    httplib::Client client("127.0.0.1", port_);
    httplib::Result result = method == "PUT" ? client.Put(path, body, "application/octet-stream")
                                             : client.Post(path, body, "application/json");
    if (!result)
        return engine::Error{method + " " + path + ": " + httplib::to_string(result.error())};
    if (result->status != 200) {
        return engine::Error{method + " " + path + ": " + std::to_string(result->status) + " " +
                             result->body};
    }
    return {};
}

engine::Status DevServer::Configure(const nlohmann::json& patch) {
    return Send("POST", "/_control/config", patch.dump());
}

engine::Status DevServer::SetDocument(const std::string& body) {
    return Send("PUT", "/_control/document", body);
}

engine::Status DevServer::SetRemoteValues(const nlohmann::json& values) {
    return Send("PUT", "/_control/remote_config", values.dump());
}

engine::Status DevServer::SetRemoteText(const std::string& body) {
    return Send("PUT", "/_control/remote_text", body);
}

// Returns a copy made under the lock, because the reader thread may append at any moment.
std::string DevServer::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

}  // namespace testing_support
